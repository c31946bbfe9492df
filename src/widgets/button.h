#pragma once

#include <QPushButton>

#include "widgets/events.h"

// A push button that runs OnClick when clicked or pressed with Space, Enter or Return.
class TButton : public QPushButton {
public:
    TButton(const QString& caption, QWidget* parent);

    int TabOrder = 0;
    TNotifyEvent OnClick;
};
