#pragma once

#include <QString>

// Why the display Qt has started on cannot show the window, as a line for the user; empty where it
// can.
QString display_unusable_reason();
