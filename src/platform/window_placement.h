#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// The frame moved the least way that brings it wholly into the area; where it is wider or higher
// than the area, its top-left corner stays in, with the title bar and the first controls.
QRect moved_inside(QRect frame, const QRect& area);

// Where a frame goes once the screens have changed: nowhere while a 48 x 24 piece of its top edge
// (the title bar) lies on one of the areas, else as little a way as brings it into one of them.
QRect kept_within_reach(const QRect& frame, const QList<QRect>& areas);

// Keeps a top-level window on the screens' available areas: at its designed place as it is first
// shown, or as near to it as it fits; again once the window manager has framed it; and whenever
// the screens change and leave it out of reach. A Wayland compositor places windows itself.
class WindowPlacement : public QObject {
public:
    WindowPlacement(QWidget& window, QPoint designed) : window_(window), designed_(designed) {}

    // Called as the window is to be shown: the first time, places it.
    void before_show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place_framed();
    void check_soon();
    void check_reach();

    QWidget& window_;
    QPoint designed_;
    bool placed_ = false;
    bool check_queued_ = false;
};
