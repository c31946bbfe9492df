#include "widgets/application.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// The program takes no command line; Qt still wants a program name.
int argc = 1;
char program_name[] = "kreslenie";
char* argv[] = {program_name, nullptr};

// What Qt says while it starts, held back: without a display it ends in a fatal message and
// an abort, and a user should get one line and an exit status instead.
QStringList start_up_messages;

void hold_back(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        start_up_messages << qFormatLogMessage(type, context, text);
        return;
    }
    QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        std::fprintf(stderr,
                     "kreslenie: cannot open a window: DISPLAY is not set; start it in a "
                     "graphical session or set DISPLAY\n");
    } else {
        std::fprintf(stderr,
                     "kreslenie: cannot open a window on display %s; start it in a graphical "
                     "session or set DISPLAY to a display that is running\n",
                     display.data());
    }
    std::_Exit(1);
}

}  // namespace

// Never destroyed: Qt must not be torn down after main returns; Run finalises it before.
TApplication* const Application = new TApplication();

void TApplication::Initialize() {
    if (app_) return;
    // Whole scale factors keep every surface pixel a crisp block on the screen.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QtMessageHandler previous = qInstallMessageHandler(hold_back);
    app_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    for (const QString& message : std::exchange(start_up_messages, {})) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

void TApplication::adopt(TForm* form) {
    forget_freed_forms();
    forms_.emplace_back(form);
}

void TApplication::forget_freed_forms() {
    std::erase_if(forms_, [](const QPointer<TForm>& form) { return form.isNull(); });
}

void TApplication::Run() {
    forget_freed_forms();
    if (!forms_.empty()) {
        forms_.front()->show();
        app_->exec();
    }
    Finalize();
}

void TApplication::Finalize() {
    for (QPointer<TForm>& form : forms_) delete form.data();
    forms_.clear();
    app_.reset();
}
