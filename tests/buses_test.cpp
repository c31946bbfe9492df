// The buses asked before Qt connects: the session bus's address as libdbus finds it, and how a
// bus answers, against a real dbus-daemon and sockets that hold on, refuse or are not there.
#include "platform/buses.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using buses::Answer;

// A listening socket; ANSWER, when given, is written to each connection after its first bytes
// and the connection closed. With a queue of none, a connection waits to be accepted for good.
class Listener {
public:
    // The arguments choose how the peer behaves. With a null answer nothing accepts: a client
    // connects through the queue and then hears nothing. With an empty answer the connection is
    // taken, read from once and closed without a word. With accepts false the queue is already
    // full, so a client cannot even connect.
    Listener(const std::string& path, const char* answer, bool accepts = true) {
        descriptor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        // The structure starts zeroed and its last byte is never written, so the path stays
        // terminated. A path that does not fit is cut short, and the socket would then be bound
        // under another name.
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        bound_ = bind(descriptor_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
                 listen(descriptor_, accepts ? 4 : 0) == 0;
        if (!accepts) {
            // The one connection a queue of none takes, so that the next one waits.
            filler_ = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            bound_ =
                bound_ && connect(filler_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
        }
        if (answer) {
            // The thread serves a single connection and then ends. It keeps the answer as a bare
            // pointer, so the text must outlive the Listener; the tests pass literals.
            thread_ = std::thread([this, answer] {
                int connection = accept(descriptor_, nullptr, nullptr);
                // This is the way out when no client ever came and the destructor shut the socket
                // down.
                if (connection < 0) return;
                char opening[64];
                if (read(connection, opening, sizeof opening) > 0) {
                    (void)!write(connection, answer, std::strlen(answer));
                }
                close(connection);
            });
        }
    }
    ~Listener() {
        // The order matters. The shutdown wakes a thread still blocked in accept, without which
        // the join could wait forever, and the descriptor is closed only after the join so that
        // the thread never uses a closed or reused number.
        shutdown(descriptor_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(descriptor_);
        if (filler_ >= 0) close(filler_);
    }
    bool bound() const { return bound_; }

private:
    int descriptor_ = -1;
    int filler_ = -1;
    bool bound_ = false;
    std::thread thread_;
};

// Sets or unsets a variable for the scope.
class Variable {
public:
    // The old value is copied because setenv may invalidate what getenv returned. An empty
    // optional means the variable was not set, which is kept apart from set but empty. The name is
    // held as a pointer and must outlive the object.
    Variable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~Variable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The path as a D-Bus address writes it, for paths with no other bytes to escape.
std::string escaped(std::string path) {
    std::string result;
    for (char c : path) {
        // For example, "a b,c=d;" becomes "a%20b%2cc%3dd%3b". The hex digits are in lower case
        // because the test compares whole strings. A percent sign is not escaped here.
        switch (c) {
            case ' ':
                result += "%20";
                break;
            case ',':
                result += "%2c";
                break;
            case '=':
                result += "%3d";
                break;
            case ';':
                result += "%3b";
                break;
            default:
                result += c;
        }
    }
    return result;
}

// Whether the process runs: not gone, and not ended and waiting to be reaped.
bool runs(const std::string& pid) {
    QFile stat(QString::fromStdString("/proc/" + pid + "/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "PID (NAME) STATE ...", the name in parentheses possibly holding spaces.
    QByteArray line = stat.readAll();
    qsizetype after_name = line.lastIndexOf(')');
    return after_name >= 0 && line.size() > after_name + 2 && line[after_name + 2] != 'Z';
}

// libdbus waits for such a program's handshake without end, past any deadline: the program must
// end with the process that asked, and not hold on to what that process's parent reads. The
// process that asks is forked, so this comes before any test that leaves a thread asking.
TEST(Buses, ABusProgramThatNeverSpeaksEndsWithTheProcessThatAsked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string pid_file = folder.filePath("pid").toStdString();
    // sh notes its process id and becomes cat, which never writes and ends at the end of input.
    std::string address = "unixexec:path=/bin/sh,argv1=-c,argv2=echo%20%24%24%20%3e" +
                          escaped(pid_file) + "%3b%20exec%20cat%20%3e/dev/null";
    EXPECT_EXIT(
        std::exit(buses::bus_answers_within(address, 300ms) == Answer::no_registration ? 0 : 1),
        testing::ExitedWithCode(0), "");
    QFile noted(QString::fromStdString(pid_file));
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly)) << "the bus program did not start";
    std::string pid = noted.readAll().trimmed().toStdString();
    ASSERT_FALSE(pid.empty());
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (runs(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(runs(pid)) << "the bus program " << pid << " still runs";
}

TEST(Buses, SessionBusAddressAsLibdbusFindsIt) {
    QTemporaryDir empty, with_bus, with_file;
    ASSERT_TRUE(empty.isValid() && with_bus.isValid() && with_file.isValid());
    // A folder name with what an address must escape.
    QTemporaryDir odd(QDir::tempPath() + "/a b,c=d;XXXXXX");
    ASSERT_TRUE(odd.isValid());
    // The listeners need no answer: finding the address takes only a socket named "bus" in the
    // folder.
    Listener bus(with_bus.filePath("bus").toStdString(), nullptr);
    Listener odd_bus(odd.filePath("bus").toStdString(), nullptr);
    ASSERT_TRUE(bus.bound() && odd_bus.bound());
    // An ordinary file named "bus" must not be taken for the bus's socket, so its case expects
    // "autolaunch:".
    QFile file(with_file.filePath("bus"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A null address leaves DBUS_SESSION_BUS_ADDRESS unset, and a null runtime_dir does the same
    // for XDG_RUNTIME_DIR.
    struct Case {
        const char* address;
        QString runtime_dir;
        std::string expected;
    } cases[] = {
        {"unix:path=/a;tcp:host=localhost,port=1", with_bus.path(),
         "unix:path=/a;tcp:host=localhost,port=1"},
        // Set but empty is still what libdbus takes.
        {"", with_bus.path(), ""},
        {nullptr, with_bus.path(), "unix:path=" + with_bus.filePath("bus").toStdString()},
        {nullptr, odd.path(), "unix:path=" + escaped(odd.filePath("bus").toStdString())},
        {nullptr, empty.path(), "autolaunch:"},
        {nullptr, with_file.path(), "autolaunch:"},
        {nullptr, QString(), "autolaunch:"},
    };
    for (const Case& c : cases) {
        Variable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        // Kept in a variable of its own because data() is used again in the failure message. Both
        // variables are restored at the end of each round, so no case sees another's settings.
        QByteArray runtime = c.runtime_dir.toLocal8Bit();
        Variable runtime_dir("XDG_RUNTIME_DIR", c.runtime_dir.isNull() ? nullptr : runtime.data());
        EXPECT_EQ(buses::session_bus_address(), c.expected)
            << (c.address ? c.address : "(unset)") << " " << runtime.data();
    }
}

TEST(Buses, RegisteredOnlyWhereABusRegistersTheProgram) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string real = folder.filePath("real").toStdString();
    QProcess daemon;
    daemon.start("dbus-daemon", {"--session", "--nofork", "--print-address",
                                 QString::fromStdString("--address=unix:path=" + real)});
    ASSERT_TRUE(daemon.waitForReadyRead(10'000)) << "dbus-daemon did not start";
    std::string silent = folder.filePath("silent").toStdString();
    Listener holds_on(silent, nullptr);
    std::string full = folder.filePath("full").toStdString();
    Listener queue_full(full, nullptr, false);
    std::string rejects = folder.filePath("rejects").toStdString();
    Listener rejecting(rejects, "REJECTED EXTERNAL\r\n");
    std::string hangs_up = folder.filePath("hangs-up").toStdString();
    Listener hanging_up(hangs_up, "");
    ASSERT_TRUE(holds_on.bound() && queue_full.bound() && rejecting.bound() && hanging_up.bound());
    struct Case {
        std::string address;
        Answer answer;
    } cases[] = {
        {"unix:path=" + real, Answer::registered},
        {"unix:path=/nonexistent;unix:path=" + real, Answer::registered},
        {"unix:path=/nonexistent", Answer::nobody_there},
        {"unix:path=" + silent, Answer::no_registration},
        {"unix:path=/nonexistent;unix:path=" + silent, Answer::no_registration},
        {"unix:path=" + full, Answer::no_registration},
        {"unix:path=" + rejects, Answer::no_registration},
        {"unix:path=" + hangs_up, Answer::no_registration},
        // A bus program that never speaks, and ends once the connection closes.
        {"unixexec:path=/bin/sh,argv1=-c,argv2=exec%20cat%3e/dev/null", Answer::no_registration},
        {"nonsense", Answer::nobody_there},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buses::bus_answers_within(c.address, 500ms), c.answer) << c.address;
    }
    daemon.kill();
    daemon.waitForFinished();
}

}  // namespace
