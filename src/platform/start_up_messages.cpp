#include "platform/start_up_messages.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QtEndian>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace start_up_messages {

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
    QString formatted;
};

// Guards the held messages and standard error: Qt's event threads report too.
std::mutex& lines_mutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}
QList<HeldMessage> held;
bool holding = false;
// Told when Qt's start ends.
std::condition_variable& start_ended() {
    static auto* const ended = new std::condition_variable;
    return *ended;
}
// Qt waits without end for a display that accepts and never answers, a stopped server say; a
// start takes well under a second, and some 2 s under valgrind.
constexpr std::chrono::seconds display_patience{10};
QtMessageHandler previous_handler = nullptr;

void write_line(const QString& line) {
    std::fprintf(stderr, "kreslenie: %s\n", qPrintable(line));
    std::fflush(stderr);
}

[[noreturn]] void end_locked(const QString& line) {
    write_line(line);
    std::fflush(nullptr);
    std::_Exit(1);
}

// The platform plugins' own words for a display that did not answer.
bool x11_connection_failed(const QString& text) {
    return text.startsWith(u"could not connect to display");
}
bool wayland_connection_failed(const QString& text) {
    return text.startsWith(u"Failed to create wl_display");
}

// Whether an X server listens at the local display named (":N" or "unix:N", any screen).
bool x_server_listens(const QString& display) {
    QString number = display.section(u':', 1).section(u'.', 0, 0);
    QString host = display.section(u':', 0, 0);
    if ((!host.isEmpty() && host != u"unix") || number.isEmpty()) return false;
    QByteArray path = QFile::encodeName("/tmp/.X11-unix/X" + number);
    int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_fd < 0) return false;
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, path.constData(), sizeof where.sun_path - 1);
    bool listens = connect(socket_fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(socket_fd);
    return listens;
}

// Whether the X authority file holds a cookie for the display number: its entries are a family
// and four strings (address, display number, name, data), each after a big-endian length.
bool holds_cookie(const QByteArray& file, const QByteArray& number) {
    qsizetype at = 2;
    auto next = [&](QByteArray* out) {
        if (at + 2 > file.size()) return false;
        qsizetype length = qFromBigEndian<quint16>(file.constData() + at);
        if (at + 2 + length > file.size()) return false;
        if (out) *out = file.mid(at + 2, length);
        at += 2 + length;
        return true;
    };
    QByteArray entry_number;
    while (next(nullptr) && next(&entry_number) && next(nullptr) && next(nullptr)) {
        if (entry_number == number) return true;
        at += 2;
    }
    return false;
}

// The line for an X server that runs but refused the program: why, as far as its authority file
// shows.
QString x_refusal_line(const QString& display) {
    QString path = qEnvironmentVariable("XAUTHORITY", QDir::homePath() + "/.Xauthority");
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.exists() ? "the X authority file " + path + " cannot be read"
                            : "there is no X authority file " + path;
    } else {
        QByteArray number = display.section(u':', 1).section(u'.', 0, 0).toLocal8Bit();
        why = holds_cookie(file.readAll(), number)
                  ? "the cookie for it in " + path + " is not the display's"
                  : "the X authority file " + path + " holds no cookie for it";
    }
    return "cannot open a window on X11 display " + display +
           ": it refused the authorisation: " + why +
           "; set XAUTHORITY to the file the display's session wrote";
}

// "cannot open a window on ..." naming each display that was tried, when a connection failed.
QString display_line() {
    bool x11 = false, wayland = false;
    for (const HeldMessage& message : held) {
        x11 = x11 || x11_connection_failed(message.text);
        wayland = wayland || wayland_connection_failed(message.text);
    }
    if (!x11 && !wayland) return {};
    QString display = qEnvironmentVariable("DISPLAY");
    if (x11 && !display.isEmpty() && x_server_listens(display)) return x_refusal_line(display);
    QStringList tried, variables;
    if (wayland) {
        // libwayland's own default when the variable is not set.
        QString name = qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
        tried << "Wayland display " + name;
        variables << "WAYLAND_DISPLAY";
    }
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

// The line for Qt's warning that the connection broke, in the words of its X11 and Wayland
// plugins from Qt 6.4 to 6.11; nothing for any other message.
QString broken_connection_line(const QString& text) {
    QString display;
    if (text.startsWith(u"The X11 connection broke")) {
        display = "X11 display " + qEnvironmentVariable("DISPLAY");
    } else if (text.startsWith(u"The Wayland connection ")) {
        display = "Wayland display " + qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
    } else {
        return {};
    }
    // "broke" where the other end went away, "experienced a fatal error: REASON" otherwise.
    QString reason = text.section(QStringLiteral("fatal error"), 1).section(u':', 1).trimmed();
    return "the connection to " + display + (reason.isEmpty() ? " broke" : " failed: " + reason);
}

// "cannot open a window" where the display Qt connects to does not answer.
QString silent_display_line() {
    QStringList displays;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (qEnvironmentVariableIsSet(variable)) {
            displays << QString(variable) + "=" + qEnvironmentVariable(variable);
        }
    }
    return QString("cannot open a window: the display did not answer within %1 s (%2)")
        .arg(display_patience.count())
        .arg(displays.join(", "));
}

// Ends the program where Qt's start has not ended in time.
void watch_start() {
    try {
        std::thread([] {
            std::unique_lock lock(lines_mutex());
            if (!start_ended().wait_for(lock, display_patience, [] { return !holding; })) {
                end_locked(silent_display_line());
            }
        }).detach();
    } catch (const std::system_error&) {
        // Without a thread the start goes unwatched, as Qt's own.
    }
}

void print_held_locked() {
    for (const HeldMessage& message : std::exchange(held, {})) {
        std::fprintf(stderr, "%s\n", qPrintable(message.formatted));
    }
}

// Qt's messages, from whichever thread says them. When the display's connection breaks, Qt would
// end the program its own way: status 1 on X11 up to Qt 6.8 and the connection's error code from
// 6.11, 1 on Wayland up to 6.4 and 255 from 6.8.
void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    std::unique_lock lock(lines_mutex());
    if (QString line = broken_connection_line(text); !line.isEmpty()) end_locked(line);
    if (!holding) {
        lock.unlock();
        previous_handler(type, context, text);
        return;
    }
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
    end_locked(line);
}

}  // namespace

void say(const QString& line) {
    std::lock_guard lock(lines_mutex());
    write_line(line);
}

void hold() {
    std::lock_guard lock(lines_mutex());
    holding = true;
    if (!previous_handler) previous_handler = qInstallMessageHandler(handle);
    watch_start();
}

void stop_holding() {
    std::lock_guard lock(lines_mutex());
    holding = false;
    start_ended().notify_all();
}

void print_held() {
    std::lock_guard lock(lines_mutex());
    print_held_locked();
}

void exit_with(const QString& line) {
    lines_mutex().lock();
    print_held_locked();
    end_locked(line);
}

void exit_in_place_of_qt(const QString& line) {
    lines_mutex().lock();
    QString display = display_line();
    QString reason = platform_warning();
    if (!display.isEmpty()) end_locked(display);
    end_locked(reason.isEmpty() ? line : line + ": " + reason);
}

}  // namespace start_up_messages
