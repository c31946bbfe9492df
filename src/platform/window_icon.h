#pragma once

#include <QIcon>

// The window icon at the sizes window managers show, from pixels compiled in: start-up loads no
// image plugin and decodes nothing for it. Desktops find the menu's icon by the desktop file's
// id instead.
QIcon window_icon();
