#include "widgets/image.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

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

// The surface pixel under the pointer, from the exact position in the window: position() is
// rounded to whole logical pixels.
QPoint surface_point(const QWidget& image, const QMouseEvent& event) {
    return pixel_containing(event.scenePosition() -
                            QPointF(image.mapTo(image.window(), QPoint(0, 0))));
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A stroke left open by a release outside goes on with moves of the bare pointer.
    setMouseTracking(true);
    setAccessibleName("Kresliaca plocha");
    setAccessibleDescription("Obrazok 220 x 220 bodov; tahanim mysi sa kresli ciara");
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(width(), height());
        canvas_->OnChange = [this](const raster::Box& box) {
            update(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top));
        };
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent* event) {
    if (!canvas_) return;
    const raster::Raster& pixels = canvas_->Pixels();
    // Wraps the surface without a copy; at device pixel ratio 1 each pixel is one logical pixel.
    QImage surface(reinterpret_cast<const uchar*>(pixels.data()), pixels.width(), pixels.height(),
                   pixels.bytes_per_line(), QImage::Format_RGB32);
    QRect area = event->rect() & surface.rect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(area.topLeft(), surface, area);
#ifdef KRESLENIE_STARTUP_PROBE
    // The start-up probe ends once the first frame, this one, is on the screen.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
#endif
}

void TImage::mousePressEvent(QMouseEvent* event) {
    QPoint at = surface_point(*this, *event);
    if (OnMouseDown)
        OnMouseDown(this, mouse_button(event->button()), shift_state(*event), at.x(), at.y());
}

void TImage::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = surface_point(*this, *event);
    if (OnMouseMove) OnMouseMove(this, shift_state(*event), at.x(), at.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    QPoint at = surface_point(*this, *event);
    if (OnMouseUp)
        OnMouseUp(this, mouse_button(event->button()), shift_state(*event), at.x(), at.y());
}
