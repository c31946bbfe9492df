#include "widgets/button.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Room between a caption's ink and the button's edges, in pixels at 96 dpi.
constexpr int caption_margin = 2;
// The pixels of the caption's ink by the font's metrics, in the button's logical pixels, as the
// style draws it centred in the contents: the line starts at the whole device pixel at or left of
// its place and stands on the nearest row, and the ink covers every pixel its outline touches.
QRectF ink_by_metrics(const QFont& font, const QString& caption, const QRect& contents,
                      const QPaintDevice* device) {
    const QFontMetricsF metrics(font, device);
    const qreal ratio = device->devicePixelRatioF();
    const qreal x = contents.x() + (contents.width() - metrics.horizontalAdvance(caption)) / 2;
    const qreal y = contents.y() + (contents.height() - metrics.height()) / 2 + metrics.ascent();
    const QRectF ink = metrics.tightBoundingRect(caption).translated(std::floor(x * ratio) / ratio,
                                                                     std::round(y * ratio) / ratio);
    if (ink.isEmpty()) return {};
    const QPointF top_left(std::floor(ink.left() * ratio), std::floor(ink.top() * ratio));
    const QPointF bottom_right(std::ceil(ink.right() * ratio), std::ceil(ink.bottom() * ratio));
    return QRectF(top_left / ratio, bottom_right / ratio);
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

// The button's font where the caption fits in it and the size is at most max_pixels, else the
// largest smaller size that fits.
QFont TButton::fitted_caption_font(int max_pixels) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    // caption_margin inside the button: the styles clip a caption no further in than a pixel.
    const QRect& contents = option.rect;
    const int m = caption_margin;
    const QRect room = rect().adjusted(m, m, -m, -m);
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
        if (pixels <= 1 || ink.isEmpty() || QRectF(room).contains(ink)) {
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
