#include "widgets/form.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/window_system.h"
#include "widgets/accessible.h"
#include "widgets/pointer_router.h"

namespace {

// The screen holding the place, in Qt's logical coordinates, else the primary one.
QScreen* screen_holding(const QPoint& place) {
    QScreen* screen = QGuiApplication::screenAt(place);
    return screen ? screen : QGuiApplication::primaryScreen();
}

ScreenArea available_area(const QScreen& screen) {
    QRect area = screen.availableGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace

TForm::TForm(const QString& caption, int left, int top, int client_width, int client_height)
    : designed_{left, top} {
    install_accessible_roles();
    new PointerRouter(this);
    setWindowTitle(caption);
    resize(client_width, client_height);
    move(left, top);
}

TForm::~TForm() = default;

void TForm::setVisible(bool visible) {
    if (visible && !placed_ && !on_wayland()) {
        placed_ = true;
        // A window manager frames the window only once it is mapped: place it without a frame
        // now, and again when its first frame has been shown and the frame is known.
        place_on_screen({});
        create();
        windowHandle()->installEventFilter(this);
    }
    QWidget::setVisible(visible);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TForm::correct_for_frame, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Where the window manager put the framed window stands while all of it is on the screen: it may
// have placed the window itself.
void TForm::correct_for_frame() {
    QMargins margins = windowHandle()->frameMargins();
    FrameExtents frame{margins.left(), margins.top(), margins.right(), margins.bottom()};
    WindowPosition now{x(), y()};
    QScreen* screen = windowHandle()->screen();
    if (screen && place_window(available_area(*screen), frame, width(), height(), now) == now) {
        return;
    }
    place_on_screen(frame);
}

void TForm::place_on_screen(const FrameExtents& frame) {
    QScreen* screen = screen_holding({designed_.x, designed_.y});
    if (!screen) return;
    WindowPosition place =
        place_window(available_area(*screen), frame, width(), height(), designed_);
    if (QPoint(place.x, place.y) != pos()) move(place.x, place.y);
}

void TForm::Loaded() {
    arrange_tab_order();
    // Captions of two sizes side by side look like a fault.
    TButton::share_caption_size(buttons_);
    if (OnCreate) OnCreate(this);
}

TButton* TForm::AddButton(const QString& name, int left, int top, int width, int height,
                          const QString& caption, int tab_order) {
    auto* button = new TButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(left, top, width, height);
    button->TabOrder = tab_order;
    buttons_.push_back(button);
    return button;
}

TImage* TForm::AddImage(const QString& name, int left, int top, int width, int height) {
    auto* image = new TImage(this);
    image->setObjectName(name);
    image->setGeometry(left, top, width, height);
    return image;
}

void TForm::arrange_tab_order() {
    std::vector<TButton*> buttons;
    for (TButton* button : findChildren<TButton*>(Qt::FindDirectChildrenOnly)) {
        buttons.push_back(button);
    }
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](TButton* a, TButton* b) { return a->TabOrder < b->TabOrder; });
    // Qt 6.4 ignores setTabOrder(first, second) when first ends the focus chain; a stand-in
    // at the end of the chain keeps every button from being last while they are ordered.
    QWidget end_of_chain(this);
    end_of_chain.setFocusPolicy(Qt::TabFocus);
    for (size_t i = 1; i < buttons.size(); ++i) setTabOrder(buttons[i - 1], buttons[i]);
    // The first in tab order has the focus when the window appears, with or without a window
    // manager to activate it.
    if (!buttons.empty()) buttons.front()->setFocus();
}
