// The X11 backing store's set-up before Qt starts: frames through the connection, unless the
// user has said otherwise. Qt takes the variable's presence, whatever its value, for "no".
#include "platform/window_system.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>

namespace {

TEST(WindowSystem, FramesGoThroughTheConnectionUnlessTheUserSetTheVariable) {
    struct Case {
        std::optional<QByteArray> users;
        QByteArray after;
    } cases[] = {{std::nullopt, "1"}, {"0", "0"}, {"", ""}, {"yes", "yes"}};
    for (const Case& c : cases) {
        if (c.users) {
            qputenv("QT_XCB_NO_MITSHM", *c.users);
        } else {
            qunsetenv("QT_XCB_NO_MITSHM");
        }
        send_x11_frames_through_the_connection();
        const char* users = c.users ? c.users->constData() : "(not set)";
        // An empty value is set too, and must stay set.
        EXPECT_TRUE(qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) << users;
        EXPECT_EQ(qgetenv("QT_XCB_NO_MITSHM"), c.after) << users;
    }
    qunsetenv("QT_XCB_NO_MITSHM");
}

}  // namespace
