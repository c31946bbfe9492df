#include "widgets/accessible.h"

#include <QAccessibleWidget>

#include "widgets/form.h"
#include "widgets/image.h"

namespace {

// The classes carry no meta-object of their own, so Qt asks by "QWidget"; the object tells.
QAccessibleInterface* interface_for(const QString&, QObject* object) {
    if (auto* form = dynamic_cast<TForm*>(object)) {
        return new QAccessibleWidget(form, QAccessible::Window);
    }
    // A surface the user draws on with the mouse, the role AT-SPI reads as "canvas".
    if (auto* image = dynamic_cast<TImage*>(object)) {
        return new QAccessibleWidget(image, QAccessible::Canvas);
    }
    return nullptr;
}

}  // namespace

void install_accessible_roles() {
    [[maybe_unused]] static const bool installed =
        (QAccessible::installFactory(interface_for), true);
}
