#pragma once

#include <chrono>
#include <string>

// Qt's accessibility bridge connects to the session bus while the first window is built, and
// waits without a deadline for the bus to answer. A bus that takes connections and never
// answers would hold the window back for good; asked first, with a deadline, it is passed by.
namespace session_bus {

// The Unix socket libdbus would connect to for the session bus, "@name" for an abstract one;
// empty where it would connect another way (TCP, autolaunch, several addresses), which is left
// to libdbus. DBUS_SESSION_BUS_ADDRESS as it is set, else libdbus's own default.
std::string socket_of(const char* address, const char* runtime_dir);

// Whether a bus listens at the socket and does not answer the opening of its handshake within
// the time given. A socket nobody listens at is not silent: libdbus gives up on it at once.
bool silent(const std::string& socket, std::chrono::milliseconds patience);

}  // namespace session_bus

// Where the session bus does not answer, points Qt at none and says in a line that the program
// starts without the accessibility bridge.
void avoid_silent_session_bus();
