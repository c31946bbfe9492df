#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// Whole scale factors: each surface pixel becomes a crisp block, and the main window still fits
// the screen.
namespace scale_factors {

// The largest factor anyone can mean: a window of one pixel at this factor is as wide as the
// widest window X11 can make.
inline constexpr int largest = 32767;

// A factor asked for in a variable, rounded and kept within [1, largest]; nothing where the text
// is no number Qt would take, or not a positive one (Qt passes over those).
std::optional<int> rounded(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS ("2;1.5" or "NAME=2;NAME=1.5") with each factor rounded as above and the
// entries Qt would pass over left out, so that the screens keep the factors Qt gives them.
QByteArray rounded_screen_factors(QByteArrayView setting);

// The largest whole factor at which a window of this client size and a window manager's frame
// fit into an available area of this many device pixels; at least 1.
int largest_fitting(QSize window, QSize available);

// A screen as Qt has started on it: its factor, and its available area in device pixels.
struct Screen {
    double device_pixel_ratio = 1;
    QSize available;
};

// The whole factor to restart Qt at, where the one it started at on the screen is not the asked
// factor, rounded and brought down to the largest at which the window fits; nothing where it is.
std::optional<int> restart_factor(double asked, const Screen& screen, QSize window);

// Rounds the factors that the environment asks Qt for, before Qt starts: a rounding policy set
// outside would undo the rounding, so it is not taken.
void round_requested_factors();

// The primary screen as Qt has started on it, if there is one.
std::optional<Screen> primary_screen();

// Makes the factor the only one Qt takes when it starts again.
void request_factor_alone(int factor);

}  // namespace scale_factors
