#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QMouseEvent;

// Qt lends the pointer to the widget where any button went down until every button is up.
// This hands each mouse event of one window to the control that should have it instead: while
// the left button, pressed over a control, is held, that control has captured the pointer and
// gets everything; otherwise the control under the pointer gets the event, and nothing does
// when the pointer is outside the window.
class PointerRouter : public QObject {
public:
    explicit PointerRouter(QWidget* window);
    ~PointerRouter() override;

    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget* target(const QMouseEvent& event) const;
    void track_capture(const QMouseEvent& event, QWidget* target);
    void deliver(QWidget* target, const QMouseEvent& event) const;

    QWidget* window_;
    QPointer<QWidget> capture_;
};
