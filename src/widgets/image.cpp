#include "widgets/image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "surface/qt_view.h"
#include "widgets/pixel.h"

namespace {

TMouseButton mouse_button(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        case Qt::BackButton:
            return mbExtra1;
        case Qt::ForwardButton:
            return mbExtra2;
        default:
            return mbLeft;
    }
}

TShiftState shift_state(const QMouseEvent& event) {
    TShiftState shift = 0;
    if (event.modifiers() & Qt::ShiftModifier) shift |= ssShift;
    if (event.modifiers() & Qt::AltModifier) shift |= ssAlt;
    if (event.modifiers() & Qt::ControlModifier) shift |= ssCtrl;
    if (event.buttons() & Qt::LeftButton) shift |= ssLeft;
    if (event.buttons() & Qt::RightButton) shift |= ssRight;
    if (event.buttons() & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}

// The surface pixel under the pointer. In a form the pointer router hands the control exact
// positions; Qt's own are whole logical pixels.
QPoint surface_point(const QMouseEvent& event) {
    return pixel_containing(event.position());
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A stroke left open by a release outside goes on with moves of the bare pointer.
    setMouseTracking(true);
    setAccessibleName("Kresliaca plocha");
    setAccessibleDescription("Obrazok 220 x 220 bodov; tahanim mysi sa kresli ciara");
    // It paints every pixel it shows, and a resize leaves what is shown in place: Qt then
    // paints neither the form's background under it nor what a resize does not uncover.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(width(), height());
        // Made once: the surface keeps its pixels where they are for good.
        surface_ = image_view(canvas_->Pixels());
        canvas_->OnChange = [this](const raster::Box& box) {
            update(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
        };
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Each surface pixel is one logical pixel; QPainter does not smooth unless asked.
    QRect surface_rect = surface_.rect();
    QRect area = event->rect() & surface_rect;
    if (!area.isEmpty()) painter.drawImage(area.topLeft(), surface_, area);
    // Where there is no surface, what the form would show there.
    if (surface_rect.contains(event->rect())) return;
    for (const QRect& rest : event->region() - surface_rect) {
        painter.fillRect(rest, palette().window());
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    QPoint at = surface_point(*event);
    if (OnMouseDown)
        OnMouseDown(this, mouse_button(event->button()), shift_state(*event), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = surface_point(*event);
    if (OnMouseMove) OnMouseMove(this, shift_state(*event), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = surface_point(*event);
    if (OnMouseUp)
        OnMouseUp(this, mouse_button(event->button()), shift_state(*event), at.x(), at.y());
}
