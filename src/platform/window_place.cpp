#include "platform/window_place.h"

#include <algorithm>
#include <cstdint>

namespace {

// One axis: the frame's start, moved into [start, start + length) as far as its size allows.
// 64 bits, since a hostile screen or frame may come close to the ends of int.
int fit_axis(int at, std::int64_t size, int start, int length) {
    const std::int64_t last = std::int64_t{start} + length - size;
    if (last <= start) return start;
    return static_cast<int>(std::clamp<std::int64_t>(at, start, last));
}

}  // namespace

WindowPosition place_window(const ScreenArea& available, const FrameExtents& frame,
                            int client_width, int client_height, WindowPosition designed) {
    // Each axis on its own: the nearest position inside is the nearest along x and along y.
    const std::int64_t width = std::int64_t{frame.left} + client_width + frame.right;
    const std::int64_t height = std::int64_t{frame.top} + client_height + frame.bottom;
    return {fit_axis(designed.x, width, available.left, available.width),
            fit_axis(designed.y, height, available.top, available.height)};
}
