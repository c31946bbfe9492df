#pragma once

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

// Qt lends the pointer to the widget where any button went down until every button is up.
// This hands each mouse event of one window to the control that should have it instead: while
// the left button, pressed over a control, is held, that control has captured the pointer and
// gets everything; otherwise the control under the pointer gets the event, and nothing does
// when the pointer is outside the window. The capture ends with the left release, or with the
// first sign that the release went elsewhere. An event whose position Qt rounded or overwrote
// on the way goes out anew from here, with the exact position.
class PointerRouter : public QObject {
public:
    explicit PointerRouter(QWidget* window);
    ~PointerRouter() override;

    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QPointF position_in_window(const QWidget& receiver, const QMouseEvent& event);
    QWidget* target(QPointF at) const;
    void track_capture(const QMouseEvent& event, QWidget* target);
    void deliver(QWidget* target, const QMouseEvent& event, QPointF at) const;

    // The last mouse event the window system gave the window itself, until the widget event Qt
    // made from it has used it.
    struct WindowEvent {
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF position;
    };

    QWidget* window_;
    QPointer<QWidget> capture_;
    WindowEvent window_event_;
};
