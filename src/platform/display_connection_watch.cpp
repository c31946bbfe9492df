#include "platform/display_connection_watch.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previous_handler = nullptr;

// The line for Qt's warning that the connection broke, in the words of its X11 and Wayland
// plugins from Qt 6.4 to 6.11; nothing for any other message.
QString broken_connection_line(const QString& text) {
    QString display;
    if (text.startsWith(u"The X11 connection broke")) {
        display = "X11 display " + qEnvironmentVariable("DISPLAY");
    } else if (text.startsWith(u"The Wayland connection ")) {
        // libwayland's own default when the variable is not set.
        display = "Wayland display " + qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
    } else {
        return {};
    }
    // "broke" where the other end went away, "experienced a fatal error: REASON" otherwise.
    QString reason = text.section(QStringLiteral("fatal error"), 1).section(u':', 1).trimmed();
    return "the connection to " + display + (reason.isEmpty() ? " broke" : " failed: " + reason);
}

void end_when_broken(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    QString line = broken_connection_line(text);
    if (line.isEmpty()) {
        previous_handler(type, context, text);
        return;
    }
    // Qt would go on to end the program itself; nothing is left to save or free.
    std::fprintf(stderr, "kreslenie: %s\n", qPrintable(line));
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

DisplayConnectionWatch::DisplayConnectionWatch() {
    previous_handler = qInstallMessageHandler(end_when_broken);
}

DisplayConnectionWatch::~DisplayConnectionWatch() {
    qInstallMessageHandler(previous_handler);
}
