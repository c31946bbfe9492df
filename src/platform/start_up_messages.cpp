#include "platform/start_up_messages.h"

#include <QList>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace start_up_messages {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
    QString formatted;
};
QList<HeldMessage> held;
QtMessageHandler previous_handler = nullptr;

// The platform plugins' own words for a display that did not answer.
bool x11_connection_failed(const QString& text) {
    return text.startsWith(u"could not connect to display");
}
bool wayland_connection_failed(const QString& text) {
    return text.startsWith(u"Failed to create wl_display");
}

// "cannot open a window on ..." naming each display that was tried, when a connection failed.
QString display_line() {
    bool x11 = false, wayland = false;
    for (const HeldMessage& message : held) {
        x11 = x11 || x11_connection_failed(message.text);
        wayland = wayland || wayland_connection_failed(message.text);
    }
    if (!x11 && !wayland) return {};
    QStringList tried, variables;
    if (wayland) {
        // libwayland's own default when the variable is not set.
        QString name = qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
        tried << "Wayland display " + name;
        variables << "WAYLAND_DISPLAY";
    }
    QString display = qEnvironmentVariable("DISPLAY");
    if (x11) {
        if (!display.isEmpty()) tried << "X11 display " + display;
        variables << "DISPLAY";
    }
    QString line = "cannot open a window";
    if (!tried.isEmpty()) line += " on " + tried.join(" or ");
    if (x11 && display.isEmpty())
        line += tried.isEmpty() ? ": DISPLAY is not set" : ", and DISPLAY is not set";
    line += "; start it in a graphical session or set " + variables.join(" or ");
    if (!tried.isEmpty()) line += " to a display that is running";
    return line;
}

// Qt's own reason: the first warning of its platform plugins ("qt.qpa.*"), which is why no
// plugin could start. Other warnings, about a variable say, are no reason to stop.
QString platform_warning() {
    for (const HeldMessage& message : held) {
        bool warning = message.type == QtWarningMsg || message.type == QtCriticalMsg;
        if (warning && message.category.startsWith("qt.qpa")) return message.text.simplified();
    }
    return {};
}

[[noreturn]] void exit_with_line(const QString& line) {
    std::fprintf(stderr, "kreslenie: %s\n", qPrintable(line));
    std::fflush(nullptr);
    std::_Exit(1);
}

void hold_or_exit(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        held << HeldMessage{type, context.category, text, qFormatLogMessage(type, context, text)};
        return;
    }
    // The held messages are what the line sums up.
    QString line = display_line();
    if (line.isEmpty()) {
        QString reason = platform_warning();
        line =
            "cannot start: " + (reason.isEmpty() ? text.section(u'\n', 0, 0).simplified() : reason);
    }
    exit_with_line(line);
}

}  // namespace

void hold() {
    previous_handler = qInstallMessageHandler(hold_or_exit);
}

void stop_holding() {
    qInstallMessageHandler(previous_handler);
}

void print_held() {
    for (const HeldMessage& message : std::exchange(held, {})) {
        std::fprintf(stderr, "%s\n", qPrintable(message.formatted));
    }
}

void exit_with(const QString& line) {
    print_held();
    exit_with_line(line);
}

void exit_in_place_of_qt(const QString& line) {
    QString display = display_line();
    QString reason = platform_warning();
    if (!display.isEmpty()) exit_with_line(display);
    exit_with_line(reason.isEmpty() ? line : line + ": " + reason);
}

}  // namespace start_up_messages
