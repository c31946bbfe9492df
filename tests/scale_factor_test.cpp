// Whole scale factors: what the variables ask for, made whole and bounded before Qt starts, and
// the factor used instead of Qt's where that is not whole or the window would not fit.
#include "widgets/scale_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Positive values are rounded and then held within 1 to 96, so 0.01 gives 1 and inf gives 96. An
// empty optional is expected for zero, negatives, nan and text that is not wholly a number, such
// as 2x; 1e999999, too large for a double, is refused although inf is accepted.
TEST(ScaleFactor, AskedFactorsBecomeWholeWithinOneAndTheLargestAnyScreenTakes) {
    struct Case {
        const char* text;
        std::optional<int> factor;
    } cases[] = {
        {"1", 1},     {"1.4", 1},  {"1.5", 2},   {"2", 2},         {"0.5", 1},
        {"0.01", 1},  {"100", 96}, {"1000", 96}, {"1e9", 96},      {"inf", 96},
        {"96.4", 96}, {"nan", {}}, {"-5", {}},   {"0", {}},        {"x", {}},
        {"", {}},     {"2x", {}},  {"-inf", {}}, {"1e999999", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(scale_factor::whole(c.text), c.factor) << c.text;
}

// Refused entries vanish together with their separators, so in "x;-5;;1e9" the fourth entry
// becomes the only one.
TEST(ScaleFactor, ScreenFactorsKeepTheirNamesAndLoseWhatQtPassesOver) {
    struct Case {
        const char* setting;
        const char* whole;
    } cases[] = {
        {"1.5", "2"},
        {"x;-5;;1e9", "96"},
        {"2;1.5", "2;2"},
        {"HDMI-1=1.5;DP-2=3", "HDMI-1=2;DP-2=3"},
        {"DP-2=nan;DP-3=1.2", "DP-3=1"},
        {";;", ""},
        {"x", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factor::whole_screen_factors(c.setting), c.whole) << c.setting;
    }
}

// The table agrees with a 341 x 247 window times the factor, plus 16 x 48 around it. Factor 2
// needs 2 * 341 + 16 = 698 by 2 * 247 + 48 = 542, and one pixel less either way gives 1.
TEST(ScaleFactor, FittingLeavesRoomForAFrameAndIsNeverBelowOne) {
    struct Case {
        QSize available;
        int factor;
    } cases[] = {
        {{1280, 1024}, 3}, {{1920, 1080}, 4}, {{2560, 1600}, 6}, {{800, 600}, 2},
        {{3840, 2160}, 8}, {{341, 247}, 1},   {{357, 295}, 1},   {{698, 542}, 2},
        {{697, 542}, 1},   {{698, 541}, 1},   {{0, 0}, 1},       {{32767, 32767}, 96},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factor::fitting(c.available), c.factor)
            << c.available.width() << " x " << c.available.height();
    }
}

// The expected value is the rounded ratio, limited to what fits: 1.5 becomes 2, while 4 on 1280 x
// 1024 becomes 3. With nan there is nothing to round, and the fitting factor is used. A whole
// ratio of 1 stays even where the window cannot fit, as nothing smaller exists.
TEST(ScaleFactor, ReplacementOnlyWhereQtsFactorIsFractionalOrTooLarge) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double ratio;
        QSize available;
        std::optional<int> instead;
    } cases[] = {
        {1, {1280, 1024}, {}},  {2, {2560, 2048}, {}},   {3, {3840, 3072}, {}},
        {1.5, {1920, 1536}, 2}, {1.25, {1600, 1280}, 1}, {96, {1280, 1024}, 3},
        {104, {1352, 1040}, 3}, {4, {1280, 1024}, 3},    {1, {100, 100}, {}},
        {0.5, {640, 512}, 1},   {nan, {1280, 1024}, 3},  {inf, {1280, 1024}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factor::replacement(c.ratio, c.available), c.instead)
            << "device pixel ratio " << c.ratio << " on " << c.available.width() << " x "
            << c.available.height();
    }
}

}  // namespace
