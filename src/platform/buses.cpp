#include "platform/buses.h"

#include <dbus/dbus.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QString>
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

#include "platform/start_up_messages.h"

namespace buses {

namespace {

using Clock = std::chrono::steady_clock;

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

// Opens a connection and registers it as dbus_bus_register does, but with a deadline: the bus
// answers Hello with the connection's name.
DBusConnection* connect_and_register(const std::string& address, Clock::time_point deadline,
                                     Answer& answer, DBusError* error) {
    answer = Answer::nobody_there;
    DBusConnection* connection = dbus_connection_open_private(address.c_str(), error);
    if (!connection) return nullptr;
    bool named = string_of(call(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                                "Hello", {}, deadline, error),
                           error)
                     .has_value();
    answer = named ? Answer::registered : Answer::no_registration;
    return connection;
}

struct Result {
    Answer answer = Answer::no_registration;
    // The address asked, and for the line, what did not answer where it was not the bus itself.
    std::string address, silent;
    // The accessibility bus the session bus named, where it was asked for it.
    std::optional<std::string> accessibility;
};

// A bus asked on a thread of its own: libdbus's connect() to a socket whose listen queue is full
// waits for good, and only a thread left behind keeps that from holding the start. Shared with
// that thread, which may outlive the wait, and notes there what it learns as it goes.
struct Question {
    // The address is the one on the X display's root window, found by the thread.
    bool on_x_root = false;
    bool then_accessibility = false;
    std::mutex mutex;
    std::condition_variable settled_now;
    bool settled = false;
    Result result;
};

template <class Change>
void note(Question& question, Change change) {
    std::lock_guard lock(question.mutex);
    change(question.result);
}

// What Qt asks the session bus where AT_SPI_BUS_ADDRESS does not name the accessibility bus:
// whether the bus's launcher runs, and then, of the launcher, whether accessibility is on and
// where its bus is (the launcher that answers one answers all). The address, empty where there is
// no launcher; nothing where the session bus or the launcher did not answer.
std::optional<std::string> accessibility_bus_address(DBusConnection* connection,
                                                     Clock::time_point deadline,
                                                     Question& question) {
    Error error;
    DBusMessage* reply = call(connection, DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS,
                              "NameHasOwner", {"org.a11y.Bus"}, deadline, &error.error);
    dbus_bool_t runs = false;
    bool asked = reply && dbus_message_get_args(reply, &error.error, DBUS_TYPE_BOOLEAN, &runs,
                                                DBUS_TYPE_INVALID);
    if (reply) dbus_message_unref(reply);
    if (!asked) return std::nullopt;
    if (!runs) return std::string();
    note(question, [](Result& result) {
        result.silent = "the accessibility bus's launcher on the session bus";
    });
    return string_of(call(connection, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                          {}, deadline, &error.error),
                     &error.error);
}

template <class Function>
Function* symbol(void* library, const char* name) {
    return reinterpret_cast<Function*>(dlsym(library, name));
}

// The accessibility bus that at-spi's launcher names on the X display's root window, which Qt
// connects to as well once it has a session bus; empty where there is none. libxcb is loaded here,
// where it is needed, rather than linked: a library linked before Qt is looked at by every
// relocation of Qt's as the program starts, some 600 000 instructions.
std::string x_root_accessibility_bus() {
    // Lazily: libX11 has loaded it already, and binding all its calls now costs more than these.
    void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xcb) return {};
    auto connect = symbol<decltype(xcb_connect)>(xcb, "xcb_connect");
    auto has_error = symbol<decltype(xcb_connection_has_error)>(xcb, "xcb_connection_has_error");
    auto disconnect = symbol<decltype(xcb_disconnect)>(xcb, "xcb_disconnect");
    auto intern = symbol<decltype(xcb_intern_atom)>(xcb, "xcb_intern_atom");
    auto interned = symbol<decltype(xcb_intern_atom_reply)>(xcb, "xcb_intern_atom_reply");
    auto setup = symbol<decltype(xcb_get_setup)>(xcb, "xcb_get_setup");
    auto roots = symbol<decltype(xcb_setup_roots_iterator)>(xcb, "xcb_setup_roots_iterator");
    auto next = symbol<decltype(xcb_screen_next)>(xcb, "xcb_screen_next");
    auto get_property = symbol<decltype(xcb_get_property)>(xcb, "xcb_get_property");
    auto got_property = symbol<decltype(xcb_get_property_reply)>(xcb, "xcb_get_property_reply");
    if (!connect || !has_error || !disconnect || !intern || !interned || !setup || !roots ||
        !next || !get_property || !got_property) {
        return {};
    }
    int screen = 0;
    xcb_connection_t* x = connect(nullptr, &screen);
    std::string address;
    static constexpr char name[] = "AT_SPI_BUS";
    xcb_intern_atom_reply_t* atom =
        has_error(x) ? nullptr : interned(x, intern(x, true, sizeof name - 1, name), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
        xcb_screen_iterator_t root = roots(setup(x));
        for (; screen > 0 && root.rem > 1; --screen) next(&root);
        xcb_get_property_reply_t* property = got_property(
            x, get_property(x, false, root.data->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
            nullptr);
        // Of format 8, the value follows the reply, value_len bytes long.
        if (property && property->format == 8) {
            address.assign(reinterpret_cast<const char*>(property + 1), property->value_len);
        }
        std::free(property);
    }
    std::free(atom);
    disconnect(x);
    return address;
}

void settle(Question& question, Answer answer, std::optional<std::string> accessibility = {}) {
    std::lock_guard lock(question.mutex);
    question.settled = true;
    question.result.answer = answer;
    question.result.accessibility = std::move(accessibility);
    question.settled_now.notify_all();
}

void ask(const std::shared_ptr<Question>& question, std::string address,
         Clock::time_point deadline) {
    if (question->on_x_root) {
        address = x_root_accessibility_bus();
        note(*question, [&](Result& result) { result.address = address; });
    }
    if (address.empty()) return settle(*question, Answer::nobody_there);
    Error error;
    Answer answer;
    DBusConnection* connection = connect_and_register(address, deadline, answer, &error.error);
    std::optional<std::string> accessibility;
    if (answer == Answer::registered && question->then_accessibility) {
        accessibility = accessibility_bus_address(connection, deadline, *question);
        if (!accessibility) answer = Answer::no_registration;
    }
    if (connection) close(connection);
    settle(*question, answer, std::move(accessibility));
}

std::shared_ptr<Question> start_asking(std::string address, Clock::time_point deadline,
                                       bool then_accessibility = false, bool on_x_root = false) {
    auto question = std::make_shared<Question>();
    question->result.address = address;
    question->then_accessibility = then_accessibility;
    question->on_x_root = on_x_root;
    try {
        std::thread(ask, question, std::move(address), deadline).detach();
    } catch (const std::system_error&) {
        settle(*question, Answer::no_registration);
    }
    return question;
}

// What is known by the deadline: no registration where no answer came.
Result answer_by(Question& question, Clock::time_point deadline) {
    std::unique_lock lock(question.mutex);
    question.settled_now.wait_until(lock, deadline, [&] { return question.settled; });
    Result result = question.result;
    if (result.address.empty()) result.address = "the X display's root window";
    return result;
}

// Where libdbus, GDBus and the rest fail at once: /dev/null is there on every system, and never a
// socket.
constexpr char nowhere[] = "unix:path=/dev/null";

// Names the bus that did not answer and points its variable nowhere.
void pass_by(const char* variable, const std::string& what, const std::string& address) {
    start_up_messages::say(QString::fromStdString(
        what + " at " + address +
        " does not answer; starting without accessibility for screen readers"));
    setenv(variable, nowhere, 1);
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
    auto deadline = Clock::now() + patience;
    return answer_by(*start_asking(address, deadline), deadline).answer;
}

void skip_buses_that_do_not_answer() {
    dbus_threads_init_default();
    auto deadline = Clock::now() + time_to_answer;
    // Qt connects where AT_SPI_BUS_ADDRESS points, and then asks the session bus nothing about
    // accessibility.
    const char* named = std::getenv("AT_SPI_BUS_ADDRESS");
    bool is_named = named && *named;
    auto session = start_asking(session_bus_address(), deadline, !is_named);
    std::shared_ptr<Question> accessibility, on_x_root;
    if (is_named) accessibility = start_asking(named, deadline);
    Result result = answer_by(*session, deadline);
    if (result.answer == Answer::no_registration) {
        pass_by("DBUS_SESSION_BUS_ADDRESS",
                result.silent.empty() ? "the session bus" : result.silent, result.address);
    } else if (result.answer == Answer::nobody_there) {
        // Qt would look again and find none: autolaunch: starts a program to look.
        setenv("DBUS_SESSION_BUS_ADDRESS", nowhere, 1);
    }
    if (result.accessibility && !result.accessibility->empty()) {
        accessibility = start_asking(*result.accessibility, deadline);
    }
    if (result.answer == Answer::registered && !is_named && std::getenv("DISPLAY")) {
        on_x_root = start_asking({}, deadline, false, true);
    }
    for (const auto& question : {accessibility, on_x_root}) {
        if (!question) continue;
        Result answer = answer_by(*question, deadline);
        if (answer.answer == Answer::no_registration) {
            // Qt then connects there alone.
            pass_by("AT_SPI_BUS_ADDRESS", "the accessibility bus", answer.address);
            return;
        }
    }
}

}  // namespace buses
