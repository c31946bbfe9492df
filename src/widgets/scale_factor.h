#pragma once

#include <QByteArray>
#include <QSize>
#include <optional>

// Whole scale factors for the main window: each surface pixel becomes a crisp block, and the
// window still fits the screen.
namespace scale_factor {

// The main window's designed client size (the form's layout table), at factor 1.
inline constexpr QSize main_window{341, 247};

// The largest factor anyone can mean: the main window at this factor is as wide as the widest
// window X11 can make (32767 pixels).
inline constexpr int largest = 32767 / 341;

// A factor asked for in a variable, made whole and kept within [1, largest]; nothing where the
// text is no number Qt would take, or not a positive one (Qt passes over those).
std::optional<int> whole(QByteArrayView text);

// QT_SCREEN_SCALE_FACTORS ("2;1.5" or "NAME=2;NAME=1.5") with each factor made whole as above and
// the entries Qt would pass over left out, so that the screens keep the factors Qt gives them.
QByteArray whole_screen_factors(QByteArrayView setting);

// The largest whole factor at which the main window and a window manager's frame fit into an
// available area of this many device pixels; at least 1.
int fitting(QSize available);

// The whole factor to show at instead of the device pixel ratio Qt arrived at, where that is not
// a whole one that fits the available area; nothing where it is.
std::optional<int> replacement(double device_pixel_ratio, QSize available);

}  // namespace scale_factor
