#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QRect>
#include <cstdint>
#include <vector>

#include "platform/window_place.h"

class QScreen;
class QWidget;

// Keeps a top-level window where it can be seen and reached: at its designed place when first
// shown, or as near to it as keeps it wholly on a screen; then, whenever the screens or the
// framebuffer change and leave it out of reach, back on the nearest screen. A window still within
// reach stays where it is. A Wayland compositor places windows itself.
class WindowPlacement : public QObject, public QAbstractNativeEventFilter {
public:
    WindowPlacement(QWidget& window, WindowPosition designed);
    ~WindowPlacement() override;
    WindowPlacement(const WindowPlacement&) = delete;
    WindowPlacement& operator=(const WindowPlacement&) = delete;

    // Called as the window is to be shown: the first time, places it and starts watching.
    void before_show();

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ScreenArea> areas() const;
    FrameExtents frame() const;
    void place_framed();
    void watch_screens();
    void watch(QScreen* screen);
    void check_soon();
    void check_reach();

    QWidget& window_;
    WindowPosition designed_;
    bool placed_ = false;
    bool watching_ = false;
    bool check_queued_ = false;
    std::uint32_t root_ = 0;  // the X server's root window, where there is one
    QRect framebuffer_;       // its size, in device pixels
};
