#include "widgets/application.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/buses.h"
#include "platform/desktop_application.h"
#include "platform/destroyed_window_watch.h"
#include "platform/display_checks.h"
#include "platform/display_connection_watch.h"
#include "platform/scale_factors.h"
#include "platform/start_up_messages.h"
#include "platform/window_icon.h"
#include "platform/window_system.h"

namespace {

// The program takes no command line; Qt still wants a program name.
int argc = 1;
char program_name[] = "kreslenie";
char* argv[] = {program_name, nullptr};

}  // namespace

TApplication::~TApplication() = default;

// Never destroyed: Qt must not be torn down after main returns; Run finalises it before.
TApplication* const Application = new TApplication();

void TApplication::Initialize() {
    if (app_) return;
    asked_factor_.reset();
    scale_factors::take_desktop_factor();
    // After the variables are set, as the buses' threads read the environment while Qt starts.
    buses::skip_buses_that_do_not_answer();
    start_qt();
}

void TApplication::start_qt() {
    start_up_messages::hold();
    app_ = std::make_unique<DesktopApplication>(argc, argv);
    // Without a screen Qt would abort as it makes the first window.
    if (QString reason = no_screen_reason(); !reason.isEmpty()) {
        start_up_messages::exit_in_place_of_qt(reason);
    }
    start_up_messages::stop_holding();
    if (QString reason = display_unusable_reason(); !reason.isEmpty()) {
        start_up_messages::exit_with(reason);
    }
    // The menu entry's id is the Wayland app_id by which a compositor finds the entry and its
    // icon; on X11 the window class, "kreslenie" from the program name, is its StartupWMClass.
    QGuiApplication::setDesktopFileName(KRESLENIE_APP_ID);
}

// Only the main window's size decides the scale; the factor of Qt's first start is the one the
// screen and the settings ask for.
std::optional<int> TApplication::factor_to_fit(const TForm& form) {
    forget_freed_forms();
    if (!forms_.empty()) return std::nullopt;
    std::optional<scale_factors::Screen> screen = scale_factors::primary_screen();
    if (!screen) return std::nullopt;
    if (!asked_factor_) asked_factor_ = screen->device_pixel_ratio;
    return scale_factors::restart_factor(*asked_factor_, *screen, form.size());
}

// Qt fixes its factors when it starts; another factor takes another start.
void TApplication::restart_qt_at(int factor) {
    app_.reset();
    start_up_messages::forget_held();
    scale_factors::request_factor_alone(factor);
    start_qt();
}

void TApplication::adopt(TForm* form) {
    forget_freed_forms();
    // Qt is here to stay once the main window is built.
    start_up_messages::print_held();
    // The form's own icon goes to the window system once, while its window is made; the
    // application's icon would go twice (at that time and again just after), each time
    // converting every pixel.
    form->setWindowIcon(window_icon());
    app_->follow_desktop_font(*form);
    forms_.emplace_back(form);
}

void TApplication::forget_freed_forms() {
    std::erase_if(forms_, [](const QPointer<TForm>& form) { return form.isNull(); });
}

void TApplication::Run() {
    forget_freed_forms();
    start_up_messages::print_held();
    if (!forms_.empty()) {
        TForm& main_window = *forms_.front();
        main_window.show();
        DestroyedWindowWatch destroyed(main_window);
        DisplayConnectionWatch connection;
        ExitStatus = app_->exec();
    }
    // Qt's Wayland plugin can hang for good while it is torn down: stopping its event threads, it
    // leaves open a read of the connection that it had begun for one of them, and the other waits
    // for that read to end. A compositor frees everything a client had when its connection
    // closes, so on Wayland nothing is lost by ending the process with Qt still standing.
    if (on_wayland()) {
        free_forms();
        std::fflush(nullptr);
        std::_Exit(ExitStatus);
    }
    Finalize();
}

void TApplication::free_forms() {
    for (QPointer<TForm>& form : forms_) delete form.data();
    forms_.clear();
}

void TApplication::Finalize() {
    free_forms();
    app_.reset();
}
