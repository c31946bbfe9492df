#include "widgets/image.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/window_system.h"
#include "surface/qt_view.h"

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

// The surface's pixels, from the device pixel at `from`, each shown as its block of device pixels.
QImage enlarged(const raster::Raster& surface, QRect from, Blocks across, Blocks down) {
    QImage blocks(from.size(), QImage::Format_RGB32);
    std::vector<int> columns(size_t(from.width()));
    for (int x = 0; x < from.width(); ++x) columns[size_t(x)] = across.surface_at(from.x() + x);
    for (int y = 0; y < from.height(); ++y) {
        const raster::Pixel* row =
            surface.data() + size_t(down.surface_at(from.y() + y)) * size_t(surface.width());
        auto* out = reinterpret_cast<raster::Pixel*>(blocks.scanLine(y));
        for (int x = 0; x < from.width(); ++x) out[x] = row[columns[size_t(x)]];
    }
    return blocks;
}

}  // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // A stroke left open by a release outside goes on with moves of the bare pointer.
    setMouseTracking(true);
    setAccessibleName("Kresliaca plocha");
    setAccessibleDescription("Obrazok 220 x 220 bodov, tahanim mysi sa kresli ciara");
    // It paints every pixel it shows, and a resize leaves what is shown in place: Qt then
    // paints neither the form's background under it nor what a resize does not uncover.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
}

TImage::~TImage() = default;

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        canvas_ = std::make_unique<TCanvas>(width(), height());
        canvas_->OnChange = [this](const raster::Box& box) { update(shown_area(box)); };
    }
    return *canvas_;
}

Blocks TImage::across() const {
    int surface = std::max(1, canvas_ ? int(canvas_->Width()) : width());
    return {surface, std::max(1, qRound(surface * devicePixelRatioF()))};
}

Blocks TImage::down() const {
    int surface = std::max(1, canvas_ ? int(canvas_->Height()) : height());
    return {surface, std::max(1, qRound(surface * devicePixelRatioF()))};
}

bool TImage::whole_factor() const {
    const qreal ratio = devicePixelRatioF();
    return ratio == std::floor(ratio);
}

// The control's corner in the window's device pixels, where the factor may put it between two.
QPointF TImage::exact_corner() const {
    return QPointF(mapTo(window(), QPoint(0, 0))) * devicePixelRatioF();
}

// What a change of the surface's box shows on: its blocks, from the device pixel nearest the
// corner, in logical pixels.
QRect TImage::shown_area(const raster::Box& box) const {
    QRect changed(box.left, box.top, box.right - box.left, box.bottom - box.top);
    if (whole_factor()) return changed;
    const qreal ratio = devicePixelRatioF();
    const QPointF shift = QPointF(exact_corner().toPoint()) - exact_corner();
    const QRectF blocks =
        QRectF(QPointF(across().device_at(box.left), down().device_at(box.top)),
               QPointF(across().device_at(box.right), down().device_at(box.bottom)))
            .translated(shift);
    // Qt rounds a logical rectangle to device pixels, which can leave out a row of the blocks'
    // edge; a logical pixel more on each side takes it in.
    const QRectF logical(blocks.topLeft() / ratio, blocks.bottomRight() / ratio);
    return logical.toAlignedRect().adjusted(-1, -1, 1, 1) & rect();
}

// The surface pixel shown under the pointer. In a form the pointer router hands the control
// exact positions; Qt's own are whole logical pixels.
QPoint TImage::surface_point(const QMouseEvent& event) const {
    // At a whole factor the block under the pointer is that of the logical pixel it is in.
    if (whole_factor()) return pixel_containing(event.position());
    const qreal ratio = devicePixelRatioF();
    // The screen's pixels are those of the window's buffer. On Wayland the title bar that the
    // program draws itself begins the buffer, and Qt starts the window's content at the device
    // pixel nearest the title bar's edge.
    QPointF decoration;
    if (on_wayland() && window()->windowHandle()) {
        const QMargins margins = window()->windowHandle()->frameMargins();
        decoration = QPointF(margins.left(), margins.top()) * ratio;
    }
    const QPointF exact = decoration + exact_corner();
    const QPointF drawn = QPointF(decoration.toPoint() + exact_corner().toPoint());
    // A pointer on a device pixel's edge can come out a little short of it: Wayland gives its
    // position in 1/256 of a logical pixel, and mutter maps it to the window 0.03 device pixels
    // off where it shows the window's buffer. A sixteenth takes such a point as on the pixel.
    const QPointF on_device = exact + event.position() * ratio - drawn + QPointF(0.0625, 0.0625);
    return {across().surface_at(on_device.x()), down().surface_at(on_device.y())};
}

void TImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QRect surface_rect;
    if (canvas_ && !whole_factor()) {
        paint_blocks(painter, *event);
        return;
    }
    if (canvas_) {
        // At a whole factor k each surface pixel is one logical pixel, which Qt's painter puts on
        // k x k device pixels, unsmoothed.
        QImage surface = image_view(canvas_->Pixels());
        surface_rect = surface.rect();
        QRect area = event->rect() & surface_rect;
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(area.topLeft(), surface, area);
    }
    // Where there is no surface, what the form would show there.
    if (surface_rect.contains(event->rect())) return;
    for (const QRect& rest : event->region() - surface_rect) {
        painter.fillRect(rest, palette().window());
    }
}

// At a fractional factor Qt's painter would put surface pixels between device pixels: this paints
// in device pixels from the one nearest the control's corner instead, each surface pixel a block
// of whole device pixels, none blended with its neighbours.
void TImage::paint_blocks(QPainter& painter, const QPaintEvent& event) {
    const QTransform to_device = painter.deviceTransform();
    const QPoint corner = to_device.map(QPointF(0, 0)).toPoint();
    painter.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) *
                              to_device.inverted());
    const QRect asked = to_device.mapRect(QRectF(event.rect())).toAlignedRect().translated(-corner);
    const Blocks x = across(), y = down();
    const QRect shown(0, 0, x.device, y.device);
    const QRect area = asked & shown;
    painter.drawImage(area.topLeft(), enlarged(canvas_->Pixels(), area, x, y));
    for (const QRect& rest : QRegion(asked) - shown) painter.fillRect(rest, palette().window());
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
