#pragma once

#include <QString>
#include <QWidget>

#include "platform/window_placement.h"
#include "surface/canvas.h"
#include "widgets/button.h"
#include "widgets/events.h"
#include "widgets/image.h"

// A top-level window whose controls sit at fixed places in its client area: nothing is laid
// out, so resizing the window moves and resizes nothing.
class TForm : public QWidget {
public:
    TForm(const QString& caption, int left, int top, int client_width, int client_height);
    ~TForm() override;

    TRect ClientRect() const { return {0, 0, width(), height()}; }

    TNotifyEvent OnCreate;

    // Called once the window and its controls are built and bound: puts the buttons in their
    // tab order, focuses the first and raises the creation event.
    void Loaded();

    // Showing the window for the first time puts it at its designed place, or as near to it as
    // keeps it wholly on a screen; from then on it is kept within reach as the screens change.
    void setVisible(bool visible) override;

protected:
    TButton* AddButton(const QString& name, int left, int top, int width, int height,
                       const QString& caption, int tab_order);
    TImage* AddImage(const QString& name, int left, int top, int width, int height);

    // Turns a handler method of the derived form into an event property's value.
    template <class Form, class... Args>
    std::function<void(Args...)> Bind(void (Form::*handler)(Args...)) {
        Form* form = static_cast<Form*>(this);
        return [form, handler](Args... args) { (form->*handler)(args...); };
    }

private:
    void arrange_tab_order();

    WindowPlacement placement_;
};
