#pragma once

#include <chrono>
#include <string>

// Qt's accessibility bridge connects to the session bus and to the accessibility bus while the
// first window is built, and libdbus waits for a bus there for 25 s or without end. Both buses
// are asked before Qt exists, under one deadline; a bus that does not answer in time is named in
// a line, and its variable pointed at an address that fails at once, so that Qt and every other
// library in the process skip it.
namespace buses {

// How long the buses have, together, to register the program.
inline constexpr std::chrono::seconds time_to_answer{3};

// The session bus's address as libdbus finds it: DBUS_SESSION_BUS_ADDRESS as set, else the
// user's bus in XDG_RUNTIME_DIR, else autolaunch.
std::string session_bus_address();

enum class Answer {
    registered,
    // libdbus could not connect (no bus there): it fails as fast for Qt.
    nobody_there,
    // Connected, but no registration within the time: silence, garbage or an error.
    no_registration,
};

// Asks libdbus to connect to the bus at the address (any transport or list libdbus knows) and
// register, as Qt will, waiting at most the time given; a connection made is closed.
Answer bus_answers_within(const std::string& address, std::chrono::milliseconds patience);

// Asks the session bus, and the accessibility bus Qt would use, within time_to_answer; where one
// does not answer, prints a line and sets DBUS_SESSION_BUS_ADDRESS or AT_SPI_BUS_ADDRESS to an
// address that fails at once.
void skip_buses_that_do_not_answer();

}  // namespace buses
