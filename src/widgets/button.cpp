#include "widgets/button.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Room between a caption's ink and the button's edges, in pixels at 96 dpi.
constexpr int caption_margin = 2;
// How far the ink Qt draws may reach beyond where the font's metrics put it, on the left, top,
// right and bottom: glyphs go to the whole pixel at or left of their place and to the nearest
// row, and their edges are soft. Measured for DejaVu Sans from 9 to 20 pixels: 0.92, 0.46,
// 0.47 and 0.50. The other way it may fall short by more than a pixel (1.3 seen), not by two.
constexpr QMarginsF metrics_excess(1, 0.5, 0.5, 0.5);
constexpr qreal metrics_shortfall = 2;

// The caption's ink by the font's metrics, as the style draws it centred in the contents.
QRectF ink_by_metrics(const QFont& font, const QString& caption, const QRect& contents,
                      const QPaintDevice* device) {
    QFontMetricsF metrics(font, device);
    QPointF origin(contents.x() + (contents.width() - metrics.horizontalAdvance(caption)) / 2,
                   contents.y() + (contents.height() - metrics.height()) / 2 + metrics.ascent());
    return metrics.tightBoundingRect(caption).translated(origin);
}

// Every pixel the style's caption drawing touches, in device pixels of the button. It is drawn
// in a rectangle a pixel larger than the contents on each side, with the same centre, so that
// what the contents would cut off shows.
QRect ink_drawn(const QStyleOptionButton& option, const QFont& font, const QWidget* button) {
    const qreal ratio = button->devicePixelRatioF();
    QStyleOptionButton label = option;
    label.rect = option.rect.adjusted(-1, -1, 1, 1);
    label.fontMetrics = QFontMetrics(font, button);
    QImage image(label.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-label.rect.topLeft());
    painter.setFont(font);
    button->style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, button);
    painter.end();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0) ink |= QRect(x, y, 1, 1);
        }
    }
    return ink.translated(label.rect.topLeft() * ratio);
}

// No bound on a caption's size but the button's font.
constexpr int any_size = std::numeric_limits<int>::max();

// The whole-pixel size Qt draws the font at on the device.
int pixel_size(const QFont& font, const QPaintDevice& device) {
    return font.pixelSize() > 0 ? font.pixelSize()
                                : qRound(font.pointSizeF() * device.logicalDpiY() / 72);
}

}  // namespace

// Buttons whose captions are drawn at one size.
struct TButton::SharedSize {
    std::vector<TButton*> buttons;

    // Each caption alone, then the larger ones at the smallest of those sizes: a caption that fits
    // at one size may still not fit at a smaller one, and then all go down further.
    void fit() {
        std::vector<QFont> fonts;
        int shared = any_size;
        for (const TButton* button : buttons) {
            fonts.push_back(button->fitted_caption_font(any_size));
            shared = std::min(shared, pixel_size(fonts.back(), *button));
        }
        for (bool lowered = true; lowered;) {
            lowered = false;
            for (size_t i = 0; i < buttons.size(); ++i) {
                if (pixel_size(fonts[i], *buttons[i]) <= shared) continue;
                fonts[i] = buttons[i]->fitted_caption_font(shared);
                int pixels = pixel_size(fonts[i], *buttons[i]);
                if (pixels < shared) {
                    shared = pixels;
                    lowered = true;
                }
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            TButton& button = *buttons[i];
            if (button.caption_fitted_ && fonts[i] != button.fitted_font_) button.update();
            button.fitted_font_ = fonts[i];
            button.fitted_text_ = button.text();
            button.caption_fitted_ = true;
        }
    }
};

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Outside a dialog a focused button ignores Enter and Return unless it is auto-default.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}

TButton::~TButton() {
    if (!shared_) return;
    std::erase(shared_->buttons, this);
    // The others may share a larger size without this one.
    for (TButton* button : shared_->buttons) button->caption_fitted_ = false;
}

void TButton::share_caption_size(const std::vector<TButton*>& buttons) {
    auto shared = std::make_shared<SharedSize>();
    for (TButton* button : buttons) {
        if (button->shared_) std::erase(button->shared_->buttons, button);
        button->shared_ = shared;
        button->forget_fit();
        shared->buttons.push_back(button);
    }
}

QFont TButton::caption_font() {
    if (shared_) {
        if (std::ranges::any_of(shared_->buttons, &TButton::caption_unfitted)) shared_->fit();
    } else if (caption_unfitted()) {
        fitted_font_ = fitted_caption_font(any_size);
        fitted_text_ = text();
        caption_fitted_ = true;
    }
    return fitted_font_;
}

bool TButton::caption_unfitted() const {
    return !caption_fitted_ || fitted_text_ != text();
}

// The others sharing the size draw again with what this one fits.
void TButton::forget_fit() {
    caption_fitted_ = false;
    if (!shared_) return;
    for (TButton* button : shared_->buttons) {
        if (button != this) button->update();
    }
}

// The metrics decide where they are clear either way, and the pixels the style draws where they
// are not, as they are for the longest captions at the desktop's usual sizes.
bool TButton::caption_fits(const QFont& font, const QRectF& ink, const QRect& room,
                           const QStyleOptionButton& option) const {
    if (QRectF(room).contains(ink + metrics_excess)) return true;
    const qreal s = metrics_shortfall;
    if (!QRectF(room).adjusted(-s, -s, s, s).contains(ink)) return false;
    const qreal ratio = devicePixelRatioF();
    return QRect(room.topLeft() * ratio, room.size() * ratio)
        .contains(ink_drawn(option, font, this));
}

// The button's font where the caption fits in it and the size is at most max_pixels, else the
// largest smaller size that fits.
QFont TButton::fitted_caption_font(int max_pixels) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // caption_margin inside the button, and inside the contents, which the style clips it to.
    const QRect& contents = option.rect;
    const int m = caption_margin;
    const QRect room = rect().adjusted(m, m, -m, -m) & contents;
    QFont caption = font();
    // Qt draws text at whole pixel sizes, so a caption is made smaller by whole pixels.
    int pixels = pixel_size(caption, *this);
    if (pixels > max_pixels) {
        pixels = max_pixels;
        caption.setPixelSize(pixels);
    }
    for (;;) {
        QRectF ink = ink_by_metrics(caption, text(), contents, this);
        // A blank caption has no ink to fit.
        if (pixels <= 1 || ink.isEmpty() || caption_fits(caption, ink, room, option)) {
            return caption;
        }
        // From the size at which the ink would just fit if text scaled exactly, rounded up.
        qreal scale = std::min(room.width() / ink.width(), room.height() / ink.height());
        pixels = int(std::clamp(std::ceil(pixels * scale), 1.0, pixels - 1.0));
        caption.setPixelSize(pixels);
    }
}

// As QPushButton paints itself, with the caption in its fitted font.
void TButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    QFont caption = caption_font();
    if (caption != font()) {
        painter.setFont(caption);
        option.fontMetrics = QFontMetrics(caption, this);
    }
    painter.drawControl(QStyle::CE_PushButton, option);
}

void TButton::changeEvent(QEvent* event) {
    // A font set by the desktop at run time, or another style, may fit differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forget_fit();
    }
    QPushButton::changeEvent(event);
}

void TButton::resizeEvent(QResizeEvent* event) {
    forget_fit();
    QPushButton::resizeEvent(event);
}
