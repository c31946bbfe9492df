// What the variables ask for, left out where Qt could not start at it, and a window too large
// for any window system.
#include "platform/scale_factors.h"

#include <gtest/gtest.h>

namespace {

TEST(ScaleFactors, FactorsQtCannotStartAtGoAndTheLargestAreBounded) {
    struct Case {
        const char* text;
        std::optional<QByteArray> usable;
    } cases[] = {
        {"1", "1"},    {"1.25", "1.25"}, {"1.5", "1.5"},   {"0.5", "1"},
        {"0.01", "1"}, {"100", "100"},   {"1e9", "32767"}, {"inf", "32767"},
        {"nan", {}},   {"-5", {}},       {"0", {}},        {"x", {}},
        {"", {}},      {"2x", {}},       {"-inf", {}},     {"1e999999", {}},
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

TEST(ScaleFactors, AWindowTooLargeForAnyWindowSystemIsNamed) {
    struct Case {
        QSize window;
        double ratio;
        const char* reason;
    } cases[] = {
        {{341, 247}, 1, ""},
        {{341, 247}, 96, ""},
        {{341, 247}, 96.09, ""},
        {{341, 247},
         97,
         "cannot show the window: at the scale factor 97 it would be 33077 x 23959 "
         "pixels, more than the 32767 a side of a window can have"},
        {{1, 32768},
         1,
         "cannot show the window: at the scale factor 1 it would be 1 x 32768 "
         "pixels, more than the 32767 a side of a window can have"},
        {{341, 247},
         104.1666,
         "cannot show the window: at the scale factor 104.167 it would be "
         "35521 x 25729 pixels, more than the 32767 a side of a window can "
         "have"},
        {{341, 247},
         32767,
         "cannot show the window: at the scale factor 32767 it would be "
         "11173547 x 8093449 pixels, more than the 32767 a side of a window "
         "can have"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scale_factors::too_large_reason(c.window, c.ratio).toStdString(), c.reason)
            << c.ratio;
    }
}

}  // namespace
