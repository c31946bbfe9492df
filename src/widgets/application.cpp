#include "widgets/application.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/buses.h"
#include "platform/desktop_application.h"
#include "platform/destroyed_window_watch.h"
#include "platform/display_checks.h"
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
    send_x11_frames_through_the_connection();
    scale_factors::take_desktop_factor();
    // The program keeps nothing between runs, so it has nothing to tell a session manager, and Qt
    // would wait for one that accepts and never answers for good.
    unsetenv("SESSION_MANAGER");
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

void TApplication::adopt(TForm* form) {
    forget_freed_forms();
    // A window Qt would cut to a window system's largest, and whose pixels alone would take
    // gigabytes, helps no one: the main window is shown at the factor asked or not at all.
    if (forms_.empty()) {
        const QString reason =
            scale_factors::too_large_reason(form->size(), form->devicePixelRatioF());
        if (!reason.isEmpty()) start_up_messages::exit_with(reason);
    }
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
