#include "widgets/form.h"

#include <algorithm>
#include <vector>

#include "widgets/accessible.h"
#include "widgets/pointer_router.h"

TForm::TForm(const QString& caption, int left, int top, int client_width, int client_height)
    : placement_(*this, {left, top}) {
    install_accessible_roles();
    new PointerRouter(this);
    setWindowTitle(caption);
    resize(client_width, client_height);
    move(left, top);
}

TForm::~TForm() = default;

void TForm::setVisible(bool visible) {
    if (visible) placement_.before_show();
    QWidget::setVisible(visible);
}

void TForm::Loaded() {
    arrange_tab_order();
    if (OnCreate) OnCreate(this);
}

TButton* TForm::AddButton(const QString& name, int left, int top, int width, int height,
                          const QString& caption, int tab_order) {
    auto* button = new TButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(left, top, width, height);
    button->TabOrder = tab_order;
    return button;
}

TImage* TForm::AddImage(const QString& name, int left, int top, int width, int height) {
    auto* image = new TImage(this);
    image->setObjectName(name);
    image->setGeometry(left, top, width, height);
    return image;
}

void TForm::arrange_tab_order() {
    std::vector<TButton*> buttons;
    for (TButton* button : findChildren<TButton*>(Qt::FindDirectChildrenOnly)) {
        buttons.push_back(button);
    }
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](TButton* a, TButton* b) { return a->TabOrder < b->TabOrder; });
    // Qt 6.4 ignores setTabOrder(first, second) when first ends the focus chain; a stand-in
    // at the end of the chain keeps every button from being last while they are ordered.
    QWidget end_of_chain(this);
    end_of_chain.setFocusPolicy(Qt::TabFocus);
    for (size_t i = 1; i < buttons.size(); ++i) setTabOrder(buttons[i - 1], buttons[i]);
    // The first in tab order has the focus when the window appears, with or without a window
    // manager to activate it.
    if (!buttons.empty()) buttons.front()->setFocus();
}
