#include "platform/window_place.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The title bar's piece that must stay on a screen for the window to be within reach.
constexpr std::int64_t grip_width = 48;
constexpr std::int64_t grip_height = 24;

// One axis: the frame's start, moved into [start, start + length) as far as its size allows.
// 64 bits, since a hostile screen or frame may come close to the ends of int.
int fit_axis(int at, std::int64_t size, int start, int length) {
    const std::int64_t last = std::int64_t{start} + length - size;
    if (last <= start) return start;
    return static_cast<int>(std::clamp<std::int64_t>(at, start, last));
}

// The frame's outer size.
std::int64_t frame_width(const FrameExtents& frame, int client_width) {
    return std::int64_t{frame.left} + client_width + frame.right;
}
std::int64_t frame_height(const FrameExtents& frame, int client_height) {
    return std::int64_t{frame.top} + client_height + frame.bottom;
}

bool holds_point(const ScreenArea& area, WindowPosition at) {
    return at.x >= area.left && at.x < std::int64_t{area.left} + area.width && at.y >= area.top &&
           at.y < std::int64_t{area.top} + area.height;
}

bool holds_frame(const ScreenArea& area, std::int64_t width, std::int64_t height,
                 WindowPosition at) {
    return at.x >= area.left && at.x + width <= std::int64_t{area.left} + area.width &&
           at.y >= area.top && at.y + height <= std::int64_t{area.top} + area.height;
}

// The piece to grab of a window narrower or lower than it is the whole window's width or height.
bool holds_grip(const ScreenArea& area, std::int64_t width, std::int64_t height,
                WindowPosition at) {
    const std::int64_t grip_w = std::clamp<std::int64_t>(width, 1, grip_width);
    const std::int64_t grip_h = std::clamp<std::int64_t>(height, 1, grip_height);
    if (at.y < area.top || at.y + grip_h > std::int64_t{area.top} + area.height) return false;
    const std::int64_t from = std::max(area.left, at.x);
    const std::int64_t to =
        std::min(std::int64_t{area.left} + area.width, at.x + std::max(width, grip_w));
    return to - from >= grip_w;
}

}  // namespace

WindowPosition place_window(const ScreenArea& available, const FrameExtents& frame,
                            int client_width, int client_height, WindowPosition designed) {
    // Each axis on its own: the nearest position inside is the nearest along x and along y.
    return {
        fit_axis(designed.x, frame_width(frame, client_width), available.left, available.width),
        fit_axis(designed.y, frame_height(frame, client_height), available.top, available.height)};
}

ScreenArea overlap(const ScreenArea& area, const ScreenArea& bounds) {
    const std::int64_t left = std::max(area.left, bounds.left);
    const std::int64_t top = std::max(area.top, bounds.top);
    const std::int64_t right =
        std::min(std::int64_t{area.left} + area.width, std::int64_t{bounds.left} + bounds.width);
    const std::int64_t bottom =
        std::min(std::int64_t{area.top} + area.height, std::int64_t{bounds.top} + bounds.height);
    // Each length is at most one of the given ones, so fits an int.
    return {static_cast<int>(left), static_cast<int>(top),
            static_cast<int>(std::max<std::int64_t>(right - left, 0)),
            static_cast<int>(std::max<std::int64_t>(bottom - top, 0))};
}

std::vector<ScreenArea> usable_areas(std::span<const ScreenView> screens) {
    std::vector<ScreenArea> areas;
    for (const ScreenView& screen : screens) {
        const ScreenArea shown = overlap(screen.available, screen.framebuffer);
        if (shown.width > 0 && shown.height > 0) areas.push_back(shown);
    }
    if (areas.empty() && !screens.empty()) areas.push_back(screens.front().framebuffer);
    return areas;
}

WindowPosition place_shown(std::span<const ScreenArea> areas, const FrameExtents& frame,
                           int client_width, int client_height, WindowPosition designed,
                           WindowPosition now) {
    if (areas.empty()) return now;
    const std::int64_t width = frame_width(frame, client_width);
    const std::int64_t height = frame_height(frame, client_height);
    for (const ScreenArea& area : areas) {
        if (holds_frame(area, width, height, now)) return now;
    }
    const auto holding = std::ranges::find_if(
        areas, [&](const ScreenArea& area) { return holds_point(area, designed); });
    const ScreenArea& area = holding != areas.end() ? *holding : areas.front();
    return place_window(area, frame, client_width, client_height, designed);
}

bool within_reach(std::span<const ScreenArea> areas, const FrameExtents& frame, int client_width,
                  int client_height, WindowPosition at) {
    const std::int64_t width = frame_width(frame, client_width);
    const std::int64_t height = frame_height(frame, client_height);
    return std::ranges::any_of(
        areas, [&](const ScreenArea& area) { return holds_grip(area, width, height, at); });
}

WindowPosition kept_within_reach(std::span<const ScreenArea> areas, const FrameExtents& frame,
                                 int client_width, int client_height, WindowPosition at) {
    if (areas.empty() || within_reach(areas, frame, client_width, client_height, at)) return at;
    WindowPosition best = at;
    std::int64_t best_distance = -1;
    for (const ScreenArea& area : areas) {
        const WindowPosition to = place_window(area, frame, client_width, client_height, at);
        // Along the axes: within 2^33, where a squared distance could leave 64 bits.
        const std::int64_t distance =
            std::abs(std::int64_t{to.x} - at.x) + std::abs(std::int64_t{to.y} - at.y);
        if (best_distance < 0 || distance < best_distance) best = to, best_distance = distance;
    }
    return best;
}
