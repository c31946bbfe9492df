#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>

// Whole scale factors: each surface pixel becomes a crisp block.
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

// Rounds the factors that the environment asks Qt for, before Qt starts: a rounding policy set
// outside would undo the rounding, so it is not taken.
void round_requested_factors();

// Where a window of this size at this factor would have a side longer than a window can be
// (32767 device pixels on X11), the line that says so; nothing where it fits.
QString too_large_reason(QSize window, double ratio);

}  // namespace scale_factors
