#pragma once

#include <QFont>
#include <QPushButton>
#include <QString>
#include <memory>
#include <vector>

#include "widgets/events.h"

// A push button that runs OnClick when clicked or pressed with Space, Enter or Return.
// Its caption keeps the button's font where it fits; where it does not, it takes the largest
// smaller size of the same face that leaves 2 pixels (at 96 dpi) between its ink and every edge
// of the button and that the style does not clip.
class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);
    ~TButton() override;

    int TabOrder = 0;
    TNotifyEvent OnClick;

    // The font the caption is drawn in.
    QFont caption_font();

    // The buttons draw their captions at one size: where one must shrink, all take the largest
    // whole-pixel size at which each of them fits.
    static void share_caption_size(const std::vector<TButton*>& buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SharedSize;

    QFont fitted_caption_font(int max_pixels) const;
    bool caption_unfitted() const;
    void forget_fit();

    QFont fitted_font_;
    QString fitted_text_;  // the caption that fitted_font_ was made for
    bool caption_fitted_ = false;
    std::shared_ptr<SharedSize> shared_;
};
