#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

// The desktop's scale factor, taken as it is, fractional too.
namespace scale_factors {

// The largest factor anyone can mean: a window of one pixel at this factor is as wide as the
// widest window X11 can make.
inline constexpr int largest = 32767;

// The factor in this text as Qt can start at it: nothing where it is no number or not above 0
// (Qt takes NaN, 0 and negative numbers, and its screens then have no size), at least 1 (below
// it some surface pixels would not show), at most `largest` (Qt's arithmetic overflows on an
// infinite one), else the text as it is.
std::optional<QByteArray> usable_factor(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS ("2;1.5" or "NAME=2;NAME=1.5") with each factor made usable as above
// and the entries without one left out, so that those screens keep the factors Qt gives them.
QByteArray usable_screen_factors(QByteArrayView setting);

// Has Qt take the desktop's factor as it is, fractional too, leaving out factors in the
// environment that Qt cannot start at; a rounding policy set outside is not taken.
void take_desktop_factor();

// Where a window of this size at this factor would have a side longer than a window can be
// (32767 device pixels on X11), the line that says so; nothing where it fits.
QString too_large_reason(QSize window, double ratio);

}  // namespace scale_factors
