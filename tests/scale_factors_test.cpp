// What the variables ask for, left out where Qt could not start at it, and the factor used
// instead of Qt's where that is below 1 or the window would not fit at it.
#include "platform/scale_factors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

TEST(ScaleFactors, FactorsQtCannotStartAtGoAndTheLargestAreBounded) {
    struct Case {
        const char* text;
        std::optional<QByteArray> usable;
    } cases[] = {
        {"1", "1"},       {"1.25", "1.25"}, {"1.5", "1.5"}, {"0.5", "0.5"}, {"100", "100"},
        {"1e9", "32767"}, {"inf", "32767"}, {"nan", {}},    {"-5", {}},     {"0", {}},
        {"x", {}},        {"", {}},         {"2x", {}},     {"-inf", {}},   {"1e999999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scale_factors::usable_factor(c.text), c.usable) << c.text;
}

TEST(ScaleFactors, ScreenFactorsKeepTheirNamesAndLoseWhatQtCannotStartAt) {
    struct Case {
        const char* setting;
        const char* kept;
    } cases[] = {
        {"1.25", "1.25"},
        {"screen=1.25;", "screen=1.25"},
        {"x;-5;;1e9", "32767"},
        {"2;1.5", "2;1.5"},
        {"HDMI-1=1.5;DP-2=3", "HDMI-1=1.5;DP-2=3"},
        {"DP-2=nan;DP-3=1.2;HDMI-1=inf", "DP-3=1.2;HDMI-1=32767"},
        {";;", ""},
        {"x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factors::usable_screen_factors(c.setting), c.kept) << c.setting;
    }
}

const QSize main_window{341, 247};

TEST(ScaleFactors, FittingLeavesRoomForAFrameAndIsNeverBelowOne) {
    struct Case {
        QSize window;
        QSize available;
        int factor;
    } cases[] = {
        {main_window, {1280, 1024}, 3}, {main_window, {1920, 1080}, 4},
        {main_window, {2560, 1600}, 6}, {main_window, {800, 600}, 2},
        {main_window, {3840, 2160}, 8}, {main_window, {341, 247}, 1},
        {main_window, {357, 295}, 1},   {main_window, {698, 542}, 2},
        {main_window, {697, 542}, 1},   {main_window, {698, 541}, 1},
        {main_window, {0, 0}, 1},       {main_window, {32767, 32767}, 96},
        {{100, 50}, {1016, 1048}, 10},  {{1, 1}, {32767, 32767}, 32719},
        {{0, 0}, {1280, 1024}, 976},    {{1, 1}, {INT_MAX, INT_MAX}, 32767},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factors::largest_fitting(c.window, c.available), c.factor)
            << c.window.width() << " x " << c.window.height() << " on " << c.available.width()
            << " x " << c.available.height();
    }
}

TEST(ScaleFactors, RestartOnlyWhereQtsFactorIsBelowOneOrTooLarge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ratio;
        QSize available;
        std::optional<int> instead;
    } cases[] = {
        {1, {1280, 1024}, {}},   {2, {2560, 2048}, {}},    {3, {3840, 3072}, {}},
        {1.5, {1920, 1536}, {}}, {1.25, {1600, 1280}, {}}, {96, {1280, 1024}, 3},
        {104, {1352, 1040}, 3},  {4, {1280, 1024}, 3},     {3.5, {1280, 1024}, 3},
        {1, {100, 100}, {}},     {0.5, {640, 512}, 1},     {nan, {1280, 1024}, 3},
        {inf, {1280, 1024}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factors::restart_factor(c.ratio, {c.ratio, c.available}, main_window),
                  c.instead)
            << "device pixel ratio " << c.ratio << " on " << c.available.width() << " x "
            << c.available.height();
    }
}

// A factor far beyond the screen leaves Qt a screen of a few logical pixels, which measures the
// device pixels coarsely; the start after that measures them again.
TEST(ScaleFactors, ALaterStartAimsAtTheAskedFactorWithTheScreenMeasuredAgain) {
    struct Case {
        double asked;
        scale_factors::Screen now;
        std::optional<int> instead;
    } cases[] = {
        {1000, {1000, {1000, 1000}}, 2}, {1000, {2, {1280, 1024}}, 3},
        {1000, {3, {1278, 1023}}, {}},   {32767, {1, {1280, 1024}}, 3},
        {2, {3, {1278, 1023}}, 2},       {1.5, {2, {1280, 1024}}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factors::restart_factor(c.asked, c.now, main_window), c.instead)
            << "asked " << c.asked << ", now " << c.now.device_pixel_ratio;
    }
}

}  // namespace
