// Where the main window goes: at its designed place where it fits, else the least move that
// brings it, frame included, inside the screen's available area.
#include "platform/window_place.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>

// For gtest's messages; found by argument-dependent lookup beside the type.
void PrintTo(const WindowPosition& at, std::ostream* out) {
    *out << "(" << at.x << ", " << at.y << ")";
}

namespace {

constexpr FrameExtents no_frame{};
constexpr FrameExtents openbox{1, 20, 1, 5};
// Openbox's frame at twice the size, as Qt gives it in its logical pixels (rounded up).
constexpr FrameExtents openbox_factor_2{1, 13, 1, 3};
constexpr WindowPosition designed{864, 168};

struct Case {
    const char* setup;
    ScreenArea available;
    FrameExtents frame;
    WindowPosition expected;
};

const Case cases[] = {
    {"large screen, bare", {0, 0, 2560, 1600}, no_frame, designed},
    {"large screen, openbox", {0, 0, 2560, 1600}, openbox, designed},
    {"just large enough, bare", {0, 0, 864 + 341, 168 + 247}, no_frame, designed},
    {"just large enough, openbox", {0, 0, 864 + 343, 168 + 272}, openbox, designed},
    {"one column short, bare", {0, 0, 864 + 340, 1000}, no_frame, {863, 168}},
    {"one row short, openbox", {0, 0, 1280, 168 + 271}, openbox, {864, 167}},
    {"1024 x 768, bare", {0, 0, 1024, 768}, no_frame, {683, 168}},
    {"1024 x 768, openbox", {0, 0, 1024, 768}, openbox, {681, 168}},
    {"800 x 600, bare", {0, 0, 800, 600}, no_frame, {459, 168}},
    {"800 x 600, openbox", {0, 0, 800, 600}, openbox, {457, 168}},
    {"1280 x 1024 at factor 2, bare", {0, 0, 640, 512}, no_frame, {299, 168}},
    {"1280 x 1024 at factor 2, openbox", {0, 0, 640, 512}, openbox_factor_2, {297, 168}},
    {"too low only", {0, 0, 1280, 400}, openbox, {864, 128}},
    {"a panel at the top and one at the left", {48, 200, 1232, 824}, openbox, {864, 200}},
    {"a monitor right of the place", {1024, 0, 1280, 1024}, no_frame, {1024, 168}},
    {"a monitor left of the origin", {-1024, 0, 1024, 768}, openbox, {-343, 168}},
    {"smaller than the window, bare", {0, 0, 320, 240}, no_frame, {0, 0}},
    {"smaller than the window, openbox", {0, 0, 340, 271}, openbox, {0, 0}},
    {"smaller than the window, area not at the origin", {100, 50, 200, 100}, openbox, {100, 50}},
    {"narrower only", {0, 0, 300, 768}, openbox, {0, 168}},
    {"as wide as the window and its frame", {0, 0, 343, 768}, openbox, {0, 168}},
    {"an empty area", {10, 20, 0, 0}, openbox, {10, 20}},
};

TEST(PlaceWindow, SetUps) {
    for (const Case& c : cases) {
        WindowPosition at = place_window(c.available, c.frame, 341, 247, designed);
        EXPECT_EQ(at, c.expected) << c.setup;
    }
}

// Sizes near the ends of int neither overflow nor leave the area.
TEST(PlaceWindow, ExtremeSizes) {
    ScreenArea huge{INT_MIN / 2, INT_MIN / 2, INT_MAX, INT_MAX};
    FrameExtents thick{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    EXPECT_EQ(place_window(huge, thick, INT_MAX, INT_MAX, designed),
              (WindowPosition{INT_MIN / 2, INT_MIN / 2}));
    EXPECT_EQ(place_window(huge, no_frame, 341, 247, {INT_MAX, INT_MIN}),
              (WindowPosition{INT_MIN / 2 + INT_MAX - 341, INT_MIN / 2}));
}

// The nearest position from which the whole window lies in the area, found by trying every one;
// none where the window is larger than the area.
std::optional<WindowPosition> nearest_inside(const ScreenArea& area, int width, int height,
                                             WindowPosition from) {
    std::optional<WindowPosition> best;
    std::int64_t best_distance = 0;
    for (int y = area.top; y + height <= area.top + area.height; ++y) {
        for (int x = area.left; x + width <= area.left + area.width; ++x) {
            std::int64_t dx = x - from.x, dy = y - from.y;
            std::int64_t distance = dx * dx + dy * dy;
            if (!best || distance < best_distance)
                best = WindowPosition{x, y}, best_distance = distance;
        }
    }
    return best;
}

TEST(PlaceWindow, MovesTheLeastDistance) {
    const ScreenArea area{3, -2, 12, 9};
    const FrameExtents frame{1, 3, 2, 1};
    // Every client size the area holds with the frame; larger ones are in the table above.
    for (int client_width = 1; client_width <= 9; ++client_width) {
        for (int client_height = 1; client_height <= 5; ++client_height) {
            for (int y = -8; y <= 12; ++y) {
                for (int x = -6; x <= 20; ++x) {
                    WindowPosition at =
                        place_window(area, frame, client_width, client_height, {x, y});
                    auto nearest =
                        nearest_inside(area, client_width + 3, client_height + 4, {x, y});
                    ASSERT_TRUE(nearest) << client_width << " x " << client_height;
                    ASSERT_EQ(at, *nearest) << client_width << " x " << client_height
                                            << " meant for (" << x << ", " << y << ")";
                }
            }
        }
    }
}

}  // namespace
