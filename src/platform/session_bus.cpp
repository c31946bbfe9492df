#include "platform/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace session_bus {

namespace {

// D-Bus escapes bytes of an address value as %XX.
std::string unescaped(const std::string& value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            plain += static_cast<char>(std::strtol(value.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            plain += value[i];
        }
    }
    return plain;
}

bool is_socket(const std::string& path) {
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

using Clock = std::chrono::steady_clock;

// Waits for EVENTS on the descriptor until the deadline; false on timeout.
bool wait_for(int descriptor, short events, Clock::time_point deadline) {
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{descriptor, events, 0};
        int ready = poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        if (ready > 0) return true;
        if (ready == 0) return false;
        if (errno != EINTR) return true;
    }
}

}  // namespace

std::string socket_of(const char* address, const char* runtime_dir) {
    if (!address || !*address) {
        // libdbus's default: the user's bus in the runtime folder, where there is one.
        if (!runtime_dir || !*runtime_dir) return {};
        std::string path = std::string(runtime_dir) + "/bus";
        return is_socket(path) ? path : std::string();
    }
    std::string text = address;
    if (text.rfind("unix:", 0) != 0 || text.find(';') != std::string::npos) return {};
    // unix:KEY=VALUE,KEY=VALUE
    std::string keys = text.substr(5);
    size_t start = 0;
    while (start <= keys.size()) {
        size_t end = keys.find(',', start);
        std::string pair = keys.substr(start, end - start);
        if (pair.rfind("path=", 0) == 0) return unescaped(pair.substr(5));
        if (pair.rfind("abstract=", 0) == 0) {
            // Appended, not "@" + name: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
            std::string name = "@";
            return name.append(unescaped(pair.substr(9)));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return {};
}

bool silent(const std::string& socket_name, std::chrono::milliseconds patience) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    if (socket_name.empty() || socket_name.size() >= sizeof where.sun_path) return false;
    std::memcpy(where.sun_path, socket_name.data(), socket_name.size());
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socket_name.size());
    if (socket_name[0] == '@') {
        where.sun_path[0] = '\0';
    } else {
        length += 1;
    }
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) return false;
    const auto deadline = Clock::now() + patience;
    bool quiet = false;
    int connected = connect(descriptor, reinterpret_cast<const sockaddr*>(&where), length);
    if (connected == 0 || errno == EINPROGRESS) {
        // The opening of the handshake: a nul byte and a request for the bus's mechanisms, which
        // any bus answers at once. A send that fails is a bus that hung up, not one that holds on.
        static const char opening[] = "\0AUTH\r\n";
        if (!wait_for(descriptor, POLLOUT, deadline)) {
            quiet = true;
        } else if (send(descriptor, opening, sizeof opening - 1, MSG_NOSIGNAL) > 0) {
            quiet = !wait_for(descriptor, POLLIN, deadline);
        }
    }
    close(descriptor);
    return quiet;
}

}  // namespace session_bus

void avoid_silent_session_bus() {
    std::string socket = session_bus::socket_of(std::getenv("DBUS_SESSION_BUS_ADDRESS"),
                                                std::getenv("XDG_RUNTIME_DIR"));
    if (socket.empty() || !session_bus::silent(socket, std::chrono::seconds(3))) return;
    // An address libdbus refuses at once, rather than its default, which may start a bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=/dev/null"));
    std::fprintf(stderr,
                 "kreslenie: the session bus at %s does not answer; starting without "
                 "accessibility for screen readers\n",
                 socket.c_str());
}
