#pragma once

#include <QAbstractNativeEventFilter>

class QWidget;

// X11 lets any client destroy another's window, and Qt carries on without it: a program whose
// only window is gone would live on unseen. While it exists, this ends the event loop with
// status 1 and one line when that happens to the given window.
class DestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
    explicit DestroyedWindowWatch(const QWidget& window);
    ~DestroyedWindowWatch() override;
    DestroyedWindowWatch(const DestroyedWindowWatch&) = delete;
    DestroyedWindowWatch& operator=(const DestroyedWindowWatch&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    const QWidget& window_;
};
