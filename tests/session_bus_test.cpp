// The session bus asked before Qt connects to it: which socket libdbus would use, and whether a
// bus there is silent, against sockets that answer, hold on or are not there.
#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A listening socket; ANSWER, when given, is written to each connection after its first bytes.
class Listener {
public:
    // A leading '@' stands for an abstract socket. With a null answer no thread starts and nothing
    // accepts: the kernel still completes connections through the backlog, so a client connects
    // and then waits in vain.
    Listener(const std::string& name, const char* answer) {
        descriptor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path, name.data(), name.size());
        // An abstract name consists of exactly the bytes counted here, so passing the whole
        // structure's size would bind a different name padded with zeros.
        socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        if (name[0] == '@') where.sun_path[0] = '\0';
        // A constructor cannot use ASSERT_TRUE, so failure is kept for the test to check through
        // bound().
        bound_ = bind(descriptor_, reinterpret_cast<sockaddr*>(&where), length) == 0 &&
                 listen(descriptor_, 4) == 0;
        if (answer) {
            // The thread serves a single connection. It waits for the client's first bytes before
            // it writes, then closes its end.
            thread_ = std::thread([this, answer] {
                int connection = accept(descriptor_, nullptr, nullptr);
                if (connection < 0) return;
                char opening[16];
                if (read(connection, opening, sizeof opening) > 0) {
                    (void)!write(connection, answer, std::strlen(answer));
                }
                close(connection);
            });
        }
    }
    ~Listener() {
        // Shutting the socket down wakes a thread still blocked in accept, so the join returns
        // even if nobody connected. Closing waits until the thread no longer uses the descriptor.
        shutdown(descriptor_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(descriptor_);
    }
    bool bound() const { return bound_; }

private:
    int descriptor_ = -1;
    bool bound_ = false;
    std::thread thread_;
};

// Keys may come in any order, %20 and %2c are decoded, and an abstract name gains a leading '@'.
// With no address set, the "bus" socket in the runtime directory is used if it is there.
TEST(SessionBus, SocketOfTheAddressOrLibdbusDefault) {
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QTemporaryDir runtime_with_bus;
    ASSERT_TRUE(runtime_with_bus.isValid());
    Listener bus(runtime_with_bus.filePath("bus").toStdString(), nullptr);
    ASSERT_TRUE(bus.bound());
    struct Case {
        const char* address;
        std::string runtime_dir;
        std::string socket;
    } cases[] = {
        {"unix:path=/run/user/1000/bus", "", "/run/user/1000/bus"},
        {"unix:abstract=/tmp/dbus-AbC,guid=0123", "", "@/tmp/dbus-AbC"},
        {"unix:guid=0123,path=/tmp/a%20b%2cc", "", "/tmp/a b,c"},
        {"tcp:host=localhost,port=1234", "", ""},
        {"unix:path=/a;unix:path=/b", "", ""},
        {"autolaunch:", "", ""},
        {"unix:tmpdir=/tmp", "", ""},
        {nullptr, "", ""},
        {"", runtime.path().toStdString(), ""},
        {nullptr, runtime_with_bus.path().toStdString(),
         runtime_with_bus.path().toStdString() + "/bus"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session_bus::socket_of(c.address, c.runtime_dir.c_str()), c.socket)
            << (c.address ? c.address : "(unset)");
    }
}

TEST(SessionBus, SilentOnlyWhereABusTakesTheConnectionAndNeverAnswers) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::string path = folder.filePath("bus").toStdString();
    // Abstract names have no directory to keep them apart, so the process id separates test
    // programs running at once.
    std::string abstract = "@kreslenie-test-" + std::to_string(getpid());
    {
        Listener holds_on(path, nullptr);
        ASSERT_TRUE(holds_on.bound());
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(session_bus::silent(path, 200ms));
        // Silence may be reported only after the full wait, not on connecting.
        EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
    }
    {
        Listener holds_on(abstract, nullptr);
        ASSERT_TRUE(holds_on.bound());
        EXPECT_TRUE(session_bus::silent(abstract, 200ms));
    }
    // Closing a socket leaves its file behind, and binding to an existing path fails. Abstract
    // names vanish on closing and need no such step.
    unlink(path.c_str());
    {
        Listener answers(path, "REJECTED EXTERNAL\r\n");
        ASSERT_TRUE(answers.bound());
        // The long limit keeps a slow machine from being mistaken for a silent bus.
        EXPECT_FALSE(session_bus::silent(path, 10s));
    }
    unlink(path.c_str());
    {
        Listener hangs_up(abstract, "");
        ASSERT_TRUE(hangs_up.bound());
        EXPECT_FALSE(session_bus::silent(abstract, 10s));
    }
    EXPECT_FALSE(session_bus::silent(path, 10s)) << "nobody listens there";
    EXPECT_FALSE(session_bus::silent("", 10s));
}

}  // namespace
