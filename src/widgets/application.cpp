#include "application.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "destroyed_window_watch.h"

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

// The window is the 96-dpi window enlarged by a whole factor, whatever the screen: fractional
// factors would show surface pixels as blocks of unequal size, and fonts that follow the
// screen's dpi would outgrow the buttons and the 220-pixel drawing.
void scale_by_whole_factors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    // A factor asked for by hand is rounded as the screen's is.
    bool ok = false;
    double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (ok && std::isfinite(asked)) {
        qputenv("QT_SCALE_FACTOR", QByteArray::number(std::max(1.0, std::round(asked))));
    }
}

// The screen's dpi after the rounded factor is taken out is 96 only where the factor was whole;
// the window's fonts are sized as at 96 dpi all the same.
void size_fonts_for_96_dpi() {
    QScreen* screen = QGuiApplication::primaryScreen();
    QFont font = QApplication::font();
    if (!screen || font.pointSizeF() <= 0) return;
    font.setPointSizeF(font.pointSizeF() * 96.0 / screen->logicalDotsPerInchY());
    QApplication::setFont(font);
}

}  // namespace

// Never destroyed: Qt must not be torn down after main returns; Run finalises it before.
TApplication* const Application = new TApplication();

void TApplication::Initialize() {
    if (app_) return;
    scale_by_whole_factors();
    QtMessageHandler previous = qInstallMessageHandler(hold_back);
    app_ = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    size_fonts_for_96_dpi();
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
        TForm& main_window = *forms_.front();
        main_window.show();
        DestroyedWindowWatch watch(main_window);
        ExitStatus = app_->exec();
    }
    Finalize();
}

void TApplication::Finalize() {
    for (QPointer<TForm>& form : forms_) delete form.data();
    forms_.clear();
    app_.reset();
}
