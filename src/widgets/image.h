#pragma once

#include <QPainter>
#include <QWidget>
#include <memory>

#include "surface/canvas.h"
#include "widgets/events.h"
#include "widgets/pixel.h"

// Shows a drawing surface and reports the mouse over it. The surface is made on the first
// Canvas() call at the control's size of that moment and keeps that size for good.
class TImage : public QWidget {
public:
    explicit TImage(QWidget* parent);
    ~TImage() override;

    TCanvas& Canvas();
    int Width() const { return width(); }
    int Height() const { return height(); }

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool whole_factor() const;
    Blocks across() const;
    Blocks down() const;
    QPointF exact_corner() const;
    QRect shown_area(const raster::Box& box) const;
    QPoint surface_point(const QMouseEvent& event) const;
    void paint_blocks(QPainter& painter, const QPaintEvent& event);

    std::unique_ptr<TCanvas> canvas_;
};
