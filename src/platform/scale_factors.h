#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// The desktop's scale factor, and a whole one instead where the main window would not fit the
// screen at it.
namespace scale_factors {

// The largest factor anyone can mean: a window of one pixel at this factor is as wide as the
// widest window X11 can make.
inline constexpr int largest = 32767;

// The factor in this text as Qt can start at it: nothing where it is no number or not above 0
// (Qt takes NaN, 0 and negative numbers, and its screens then have no size), at most `largest`
// (Qt's arithmetic overflows on an infinite one), else the text as it is.
std::optional<QByteArray> usable_factor(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS ("2;1.5" or "NAME=2;NAME=1.5") with each factor made usable as above
// and the entries without one left out, so that those screens keep the factors Qt gives them.
QByteArray usable_screen_factors(QByteArrayView setting);

// The largest whole factor at which a window of this client size and a window manager's frame
// fit into an available area of this many device pixels; at least 1.
int largest_fitting(QSize window, QSize available);

// A screen as Qt has started on it: its factor, and its available area in device pixels.
struct Screen {
    double device_pixel_ratio = 1;
    QSize available;
};

// The whole factor to restart Qt at, where the one it started at on the screen is not the asked
// factor, or is below 1 or too large for the window to fit: the asked factor rounded and brought
// down to the largest at which the window fits; nothing where Qt's factor stays.
std::optional<int> restart_factor(double asked, const Screen& screen, QSize window);

// Has Qt take the desktop's factor as it is, fractional too, leaving out factors in the
// environment that Qt cannot start at; a rounding policy set outside is not taken.
void take_desktop_factor();

// The primary screen as Qt has started on it, if there is one.
std::optional<Screen> primary_screen();

// Makes the factor the only one Qt takes when it starts again.
void request_factor_alone(int factor);

}  // namespace scale_factors
