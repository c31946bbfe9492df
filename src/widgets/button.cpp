#include "widgets/button.h"

TButton::TButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    // Outside a dialog a focused button ignores Enter and Return unless it is auto-default.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, [this] {
        if (OnClick) OnClick(this);
    });
}
