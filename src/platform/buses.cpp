#include "platform/buses.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace buses {

namespace {

using Clock = std::chrono::steady_clock;

// libdbus's own functions of the names that this file defines for Qt, below.
template <class Function>
Function libdbus(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
DBusConnection* open_private(const char* address, DBusError* error) {
    static const auto real =
        libdbus<DBusConnection* (*)(const char*, DBusError*)>("dbus_connection_open_private");
    return real(address, error);
}

// Frees a libdbus error when it goes out of scope.
struct Error {
    DBusError error;
    Error() { dbus_error_init(&error); }
    ~Error() { dbus_error_free(&error); }
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
};

void close(DBusConnection* connection) {
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
}

// Calls a method of the bus and waits for the reply until the deadline; the reply, or null with
// the error set.
DBusMessage* call(DBusConnection* connection, const char* destination, const char* path,
                  const char* interface, const char* method,
                  std::initializer_list<const char*> arguments, Clock::time_point deadline,
                  DBusError* error) {
    DBusMessage* message = dbus_message_new_method_call(destination, path, interface, method);
    if (!message) return nullptr;
    for (const char* argument : arguments) {
        dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
    }
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Zero or less would mean libdbus's own long wait.
    int timeout = static_cast<int>(std::clamp<long long>(left, 1, 3'600'000));
    DBusMessage* reply =
        dbus_connection_send_with_reply_and_block(connection, message, timeout, error);
    dbus_message_unref(message);
    return reply;
}

// Opens a connection and registers it as dbus_bus_register does, but with a deadline, and without
// dbus_bus_register's lock on every bus of the process held while it waits: a thread that a bus
// holds past the deadline must not hold Qt's own connections.
DBusConnection* connect_and_register(const std::string& address, Clock::time_point deadline,
                                     Answer& answer, DBusError* error) {
    answer = Answer::nobody_there;
    DBusConnection* connection = open_private(address.c_str(), error);
    if (!connection) return nullptr;
    answer = Answer::no_registration;
    DBusMessage* reply = call(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                              "Hello", {}, deadline, error);
    const char* name = nullptr;
    bool registered =
        reply && dbus_message_get_args(reply, error, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) &&
        dbus_bus_set_unique_name(connection, name);
    if (reply) dbus_message_unref(reply);
    if (!registered) {
        if (!dbus_error_is_set(error)) dbus_set_error_const(error, DBUS_ERROR_NO_MEMORY, "");
        close(connection);
        return nullptr;
    }
    answer = Answer::registered;
    return connection;
}

// The string a reply carries, if it carries one.
std::optional<std::string> string_of(DBusMessage* reply, DBusError* error) {
    const char* text = nullptr;
    std::optional<std::string> result;
    if (reply && dbus_message_get_args(reply, error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
        result = text;
    }
    if (reply) dbus_message_unref(reply);
    return result;
}

enum class Kind { session, accessibility };

// A bus asked on a thread of its own. Shared with whoever waits for it: a thread that libdbus
// holds past the deadline outlives the wait, and finds its answer no longer wanted.
struct Asking {
    Kind kind;
    std::string address;
    // For the line: what did not answer, when it was not the bus itself.
    std::string what;
    std::mutex mutex;
    std::condition_variable answered_now;
    bool answered = false;
    Answer answer = Answer::no_registration;
    // Registered and not yet handed to Qt.
    DBusConnection* connection = nullptr;
    std::string error_name, error_message;
    bool handed = false;
    bool said = false;
    // For the session bus: whether Qt asks it for the accessibility bus, and turns that on
    // whatever the launcher says (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
    bool then_accessibility = false;
    bool accessibility_always_on = false;
};

struct Askings {
    std::mutex mutex;
    std::vector<std::shared_ptr<Asking>> all;
    Clock::time_point deadline;
};

// Never destroyed: a thread may still be asking when the program ends.
Askings& askings() {
    static Askings* const askings = new Askings;
    return *askings;
}

std::shared_ptr<Asking> start_asking(Kind kind, std::string address) {
    auto asking = std::make_shared<Asking>();
    asking->kind = kind;
    asking->address = std::move(address);
    std::lock_guard lock(askings().mutex);
    askings().all.push_back(asking);
    return asking;
}

void settle(Asking& asking, Answer answer, DBusConnection* connection, const DBusError& error,
            std::string what = {}) {
    std::lock_guard lock(asking.mutex);
    if (asking.answered) {
        // Too late: Qt went on without this bus.
        if (connection) close(connection);
        return;
    }
    asking.answered = true;
    asking.answer = answer;
    asking.connection = connection;
    if (dbus_error_is_set(&error)) {
        asking.error_name = error.name;
        asking.error_message = error.message ? error.message : "";
    }
    asking.what = std::move(what);
    asking.answered_now.notify_all();
}

void ask_accessibility_bus(const std::shared_ptr<Asking>& asking, Clock::time_point deadline) {
    Error error;
    Answer answer;
    DBusConnection* connection =
        connect_and_register(asking->address, deadline, answer, &error.error);
    settle(*asking, answer, connection, error.error);
}

// Whether the bus gave no answer in time, rather than an answer that is an error.
bool no_answer(const DBusError& error) {
    return !dbus_error_is_set(&error) || dbus_error_has_name(&error, DBUS_ERROR_NO_REPLY) ||
           dbus_error_has_name(&error, DBUS_ERROR_TIMEOUT) ||
           dbus_error_has_name(&error, DBUS_ERROR_DISCONNECTED);
}

// A boolean of the accessibility bus's launcher, false where it answers an error; nothing where it
// does not answer.
std::optional<bool> launcher_says(DBusConnection* connection, const char* property,
                                  Clock::time_point deadline) {
    Error error;
    DBusMessage* reply =
        call(connection, "org.a11y.Bus", "/org/a11y/bus", DBUS_INTERFACE_PROPERTIES, "Get",
             {"org.a11y.Status", property}, deadline, &error.error);
    if (!reply) return no_answer(error.error) ? std::nullopt : std::optional(false);
    bool value = false;
    DBusMessageIter variant, inside;
    if (dbus_message_iter_init(reply, &variant) &&
        dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&variant, &inside);
        if (dbus_message_iter_get_arg_type(&inside) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t set = false;
            dbus_message_iter_get_basic(&inside, &set);
            value = set;
        }
    }
    dbus_message_unref(reply);
    return value;
}

// Where AT_SPI_BUS_ADDRESS does not name the accessibility bus, what Qt asks the session bus:
// whether the bus's launcher runs, whether accessibility is on, and where its bus is. The address,
// empty where Qt would connect to none; nothing, and what was silent, where the session bus or the
// launcher did not answer.
std::optional<std::string> accessibility_bus_address(DBusConnection* connection, bool always_on,
                                                     Clock::time_point deadline,
                                                     std::string& silent) {
    Error error;
    DBusMessage* reply = call(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                              "NameHasOwner", {"org.a11y.Bus"}, deadline, &error.error);
    dbus_bool_t runs = false;
    bool asked = reply && dbus_message_get_args(reply, &error.error, DBUS_TYPE_BOOLEAN, &runs,
                                                DBUS_TYPE_INVALID);
    if (reply) dbus_message_unref(reply);
    if (!asked) return std::nullopt;
    if (!runs) return std::string();
    silent = "the accessibility bus's launcher on the session bus";
    bool on = always_on;
    for (const char* property : {"ScreenReaderEnabled", "IsEnabled"}) {
        if (on) break;
        std::optional<bool> said = launcher_says(connection, property, deadline);
        if (!said) return std::nullopt;
        on = *said;
    }
    if (!on) return std::string();
    return string_of(call(connection, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                          {}, deadline, &error.error),
                     &error.error);
}

// The session bus, and then the accessibility bus it names.
void ask_session_bus(const std::shared_ptr<Asking>& asking, Clock::time_point deadline) {
    Error error;
    Answer answer;
    DBusConnection* connection =
        connect_and_register(asking->address, deadline, answer, &error.error);
    std::string what;
    std::shared_ptr<Asking> accessibility;
    if (connection && asking->then_accessibility) {
        std::optional<std::string> address =
            accessibility_bus_address(connection, asking->accessibility_always_on, deadline, what);
        if (!address) {
            close(connection);
            connection = nullptr;
            answer = Answer::no_registration;
        } else if (!address->empty()) {
            accessibility = start_asking(Kind::accessibility, *address);
        }
    }
    settle(*asking, answer, connection, error.error, what);
    if (accessibility) ask_accessibility_bus(accessibility, deadline);
}

// The asking of the kind and address, if the buses are being asked.
std::shared_ptr<Asking> asking_of(Kind kind, const char* address) {
    std::lock_guard lock(askings().mutex);
    for (const std::shared_ptr<Asking>& asking : askings().all) {
        if (asking->kind == kind && (kind == Kind::session || asking->address == address)) {
            return asking;
        }
    }
    return nullptr;
}

// What Qt gets where it connects to a bus that is asked: the registered connection, once, or no
// connection and the error; nothing where it is to connect on its own.
std::optional<DBusConnection*> hand_to_qt(Kind kind, const char* address, DBusError* error) {
    std::shared_ptr<Asking> asking = asking_of(kind, address);
    if (!asking) return std::nullopt;
    std::unique_lock lock(asking->mutex);
    if (!asking->answered_now.wait_until(lock, askings().deadline,
                                         [&] { return asking->answered; })) {
        asking->answered = true;
        asking->answer = Answer::no_registration;
        asking->error_name = DBUS_ERROR_TIMEOUT;
        asking->error_message = "no answer within the deadline";
    }
    if (asking->answer == Answer::registered) {
        // A bus that answered may take a second connection as it took the first.
        if (asking->handed) return std::nullopt;
        asking->handed = true;
        return std::exchange(asking->connection, nullptr);
    }
    if (asking->answer == Answer::no_registration && !asking->said) {
        asking->said = true;
        std::string what = asking->what;
        if (what.empty()) {
            what = asking->kind == Kind::session ? "the session bus" : "the accessibility bus";
        }
        std::fprintf(stderr,
                     "kreslenie: %s at %s does not answer; starting without accessibility for "
                     "screen readers\n",
                     what.c_str(), asking->address.c_str());
    }
    dbus_set_error(error,
                   asking->error_name.empty() ? DBUS_ERROR_FAILED : asking->error_name.c_str(),
                   "%s", asking->error_message.c_str());
    return nullptr;
}

bool start_thread(void (*ask)(const std::shared_ptr<Asking>&, Clock::time_point),
                  const std::shared_ptr<Asking>& asking, Clock::time_point deadline) {
    try {
        std::thread(ask, asking, deadline).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

std::string session_bus_address() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address;
    // The user's bus, where the runtime folder has one of the user's.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        std::string path = std::string(runtime) + "/bus";
        struct stat status = {};
        if (lstat(path.c_str(), &status) == 0 && status.st_uid == getuid() &&
            S_ISSOCK(status.st_mode)) {
            if (char* escaped = dbus_address_escape_value(path.c_str())) {
                std::string address = std::string("unix:path=") + escaped;
                dbus_free(escaped);
                return address;
            }
        }
    }
    return "autolaunch:";
}

Answer bus_answers_within(const std::string& address, std::chrono::milliseconds patience) {
    auto asking = std::make_shared<Asking>();
    asking->address = address;
    auto deadline = Clock::now() + patience;
    if (!start_thread(ask_accessibility_bus, asking, deadline)) return Answer::no_registration;
    std::unique_lock lock(asking->mutex);
    if (!asking->answered_now.wait_until(lock, deadline, [&] { return asking->answered; })) {
        asking->answered = true;
        return Answer::no_registration;
    }
    if (asking->connection) close(std::exchange(asking->connection, nullptr));
    return asking->answer;
}

void skip_buses_that_do_not_answer() {
    dbus_threads_init_default();
    askings().deadline = Clock::now() + time_to_answer;
    // Qt connects where AT_SPI_BUS_ADDRESS points, and then asks the session bus nothing about
    // accessibility.
    const char* accessibility = std::getenv("AT_SPI_BUS_ADDRESS");
    bool named = accessibility && *accessibility;
    auto session = start_asking(Kind::session, session_bus_address());
    session->then_accessibility = !named;
    session->accessibility_always_on = std::getenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    if (!start_thread(ask_session_bus, session, askings().deadline)) {
        settle(*session, Answer::nobody_there, nullptr, Error().error);
    }
    if (named) {
        auto asking = start_asking(Kind::accessibility, accessibility);
        if (!start_thread(ask_accessibility_bus, asking, askings().deadline)) {
            settle(*asking, Answer::nobody_there, nullptr, Error().error);
        }
    }
}

}  // namespace buses

// Qt's connections to the session bus and to a bus by its address, exported from the program
// (src/platform/buses.symbols) so that Qt's calls come here before libdbus.
extern "C" DBusConnection* dbus_bus_get_private(DBusBusType type, DBusError* error) {
    if (type == DBUS_BUS_SESSION) {
        if (auto handed = buses::hand_to_qt(buses::Kind::session, nullptr, error)) return *handed;
    }
    static const auto real =
        buses::libdbus<DBusConnection* (*)(DBusBusType, DBusError*)>("dbus_bus_get_private");
    return real(type, error);
}

extern "C" DBusConnection* dbus_connection_open_private(const char* address, DBusError* error) {
    if (address) {
        if (auto handed = buses::hand_to_qt(buses::Kind::accessibility, address, error)) {
            return *handed;
        }
    }
    return buses::open_private(address, error);
}
