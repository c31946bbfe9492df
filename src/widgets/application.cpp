#include "widgets/application.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "widgets/destroyed_window_watch.h"
#include "widgets/scale_factor.h"
#include "widgets/session_bus.h"
#include "window_icon_pixels.h"

namespace {

// The program takes no command line; Qt still wants a program name.
int argc = 1;
char program_name[] = "kreslenie";
char* argv[] = {program_name, nullptr};

// What Qt says while it starts, held back: when it cannot start it ends in a fatal message and
// an abort, and a user should get one line and an exit status instead.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
    QString formatted;
};
QList<HeldMessage> start_up_messages;

// The platform plugins' own words for a display that did not answer (Qt 6.4).
bool x11_connection_failed(const QString& text) {
    return text.startsWith(u"could not connect to display");
}
bool wayland_connection_failed(const QString& text) {
    return text.startsWith(u"Failed to create wl_display");
}

// "cannot open a window on ..." naming each display that was tried, when a connection failed.
QString display_line() {
    bool x11 = false, wayland = false;
    for (const HeldMessage& message : start_up_messages) {
        x11 = x11 || x11_connection_failed(message.text);
        wayland = wayland || wayland_connection_failed(message.text);
    }
    if (!x11 && !wayland) return {};
    QStringList tried, variables;
    if (wayland) {
        // libwayland's own default when the variable is not set.
        QString name = qEnvironmentVariable("WAYLAND_DISPLAY", "wayland-0");
        tried << "Wayland display " + name;
        variables << "WAYLAND_DISPLAY";
    }
    QString display = qEnvironmentVariable("DISPLAY");
    if (x11) {
        if (!display.isEmpty()) tried << "X11 display " + display;
        variables << "DISPLAY";
    }
    QString line = "cannot open a window";
    if (!tried.isEmpty()) line += " on " + tried.join(" or ");
    if (x11 && display.isEmpty())
        line += tried.isEmpty() ? ": DISPLAY is not set" : ", and DISPLAY is not set";
    line += "; start it in a graphical session or set " + variables.join(" or ");
    if (!tried.isEmpty()) line += " to a display that is running";
    return line;
}

// Qt's own reason: the first warning of its platform plugins ("qt.qpa.*"), which is why no
// plugin could start, else the first line of the fatal message. Other warnings, about a
// variable say, are no reason to stop.
QString qt_reason(const QString& fatal_text) {
    for (const HeldMessage& message : start_up_messages) {
        bool warning = message.type == QtWarningMsg || message.type == QtCriticalMsg;
        if (warning && message.category.startsWith("qt.qpa")) return message.text.simplified();
    }
    return fatal_text.section(u'\n', 0, 0).simplified();
}

void hold_back(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        start_up_messages << HeldMessage{type, context.category, text,
                                         qFormatLogMessage(type, context, text)};
        return;
    }
    QString line = display_line();
    if (line.isEmpty()) line = "cannot start: " + qt_reason(text);
    std::fprintf(stderr, "kreslenie: %s\n", qPrintable(line));
    std::_Exit(1);
}

// The window is the 96-dpi window enlarged by a whole factor, whatever the screen: fractional
// factors would show surface pixels as blocks of unequal size, and fonts that follow the
// screen's dpi would outgrow the buttons and the 220-pixel drawing. A factor asked for by hand
// is rounded as the screen's is, and one beyond any screen is brought down before Qt multiplies
// it into sizes; a rounding policy set outside would undo the rounding, so it is not taken.
void scale_by_whole_factors() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    qunsetenv("QT_SCALE_FACTOR_ROUNDING_POLICY");
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        std::optional<int> factor = scale_factor::whole(qgetenv("QT_SCALE_FACTOR"));
        if (factor) {
            qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor));
        } else {
            qunsetenv("QT_SCALE_FACTOR");
        }
    }
    if (qEnvironmentVariableIsSet("QT_SCREEN_SCALE_FACTORS")) {
        QByteArray factors = scale_factor::whole_screen_factors(qgetenv("QT_SCREEN_SCALE_FACTORS"));
        if (factors.isEmpty()) {
            qunsetenv("QT_SCREEN_SCALE_FACTORS");
        } else {
            qputenv("QT_SCREEN_SCALE_FACTORS", factors);
        }
    }
}

// The factor Qt arrived at on the primary screen, from the screen's dpi and the variables above,
// where it is not a whole one at which the main window fits the screen: the one to use instead.
std::optional<int> factor_to_use_instead() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    double ratio = screen->devicePixelRatio();
    QSize available = (QSizeF(screen->availableGeometry().size()) * ratio).toSize();
    return scale_factor::replacement(ratio, available);
}

// Qt fixes its factors when it starts; another factor takes another start, with that factor
// as the only one.
void use_factor_alone(int factor) {
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
}

// Qt draws nothing into a window of fewer than 15 bits a pixel: one line instead of a black
// window.
bool display_too_shallow() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= 15) return false;
    std::fprintf(stderr,
                 "kreslenie: cannot show the window: the display's colour depth of %d bits is "
                 "not supported; it needs 15 bits or more\n",
                 screen->depth());
    return true;
}

// The window icon at the sizes window managers show, from pixels compiled in: start-up loads no
// image plugin and decodes nothing for it. Desktops find the menu's icon by the desktop file's
// id instead.
QIcon window_icon() {
    QIcon icon;
    for (const window_icon_pixels::Size& size : window_icon_pixels::sizes) {
        QImage image(reinterpret_cast<const uchar*>(size.pixels), size.side, size.side,
                     QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// Qt's X11 plugin drops a pointer move when a later one is already queued, and a stroke drawn
// from what is left cuts the corners of a fast zigzag; the drawing area wants every position,
// which costs a line each. The plugin switches the dropping on as QApplication's constructor
// loads it, so this must come after.
void keep_every_pointer_move() {
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
}

// Qt 6.4's Wayland plugin can hang for good while it is torn down: stopping its event threads, it
// leaves open a read of the connection that it had begun for one of them, and the other waits
// for that read to end. A compositor frees everything a client had when its connection closes,
// so on Wayland nothing is lost by ending the process with Qt still standing.
bool teardown_may_hang() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

// Qt's application object. The screen's dpi after the rounded factor is taken out is 96 only
// where the factor was whole; the window's fonts are sized as at 96 dpi all the same, and so is
// each font a platform theme such as qt6ct sets once the loop runs or when the user changes it.
class TApplication::QtApplication final : public QApplication {
public:
    QtApplication(int& count, char** arguments) : QApplication(count, arguments) {}

    void size_fonts_for_96_dpi() {
        // The font set here comes back as a change of its own.
        if (sizing_) return;
        QScreen* screen = primaryScreen();
        QFont font = QApplication::font();
        if (!screen || font.pointSizeF() <= 0) return;
        font.setPointSizeF(font.pointSizeF() * 96.0 / screen->logicalDotsPerInchY());
        sizing_ = true;
        setFont(font);
        sizing_ = false;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ApplicationFontChange) size_fonts_for_96_dpi();
        return QApplication::event(event);
    }

private:
    bool sizing_ = false;
};

TApplication::~TApplication() = default;

// Never destroyed: Qt must not be torn down after main returns; Run finalises it before.
TApplication* const Application = new TApplication();

void TApplication::Initialize() {
    if (app_) return;
    scale_by_whole_factors();
    avoid_silent_session_bus();
    start_qt();
    if (display_too_shallow()) {
        app_.reset();
        std::exit(1);
    }
    if (std::optional<int> factor = factor_to_use_instead()) {
        app_.reset();
        use_factor_alone(*factor);
        start_qt();
    }
    app_->size_fonts_for_96_dpi();
    for (const HeldMessage& message : std::exchange(start_up_messages, {})) {
        std::fprintf(stderr, "%s\n", qPrintable(message.formatted));
    }
    // The menu entry's id is the Wayland app_id by which a compositor finds the entry and its
    // icon; on X11 the window class, "kreslenie" from the program name, is its StartupWMClass.
    QGuiApplication::setDesktopFileName(KRESLENIE_APP_ID);
}

void TApplication::start_qt() {
    QtMessageHandler previous = qInstallMessageHandler(hold_back);
    app_ = std::make_unique<QtApplication>(argc, argv);
    qInstallMessageHandler(previous);
    keep_every_pointer_move();
}

void TApplication::adopt(TForm* form) {
    forget_freed_forms();
    // The form's own icon goes to the window system once, while its window is made; the
    // application's icon would go twice (at that time and again just after), each time
    // converting every pixel.
    form->setWindowIcon(window_icon());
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
    if (teardown_may_hang()) {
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
