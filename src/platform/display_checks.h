#pragma once

#include <QString>

// Why the display Qt has started on cannot show the window, as a line for the user; empty where it
// can.
QString display_unusable_reason();

// Why Qt has started on no screen, as a line for the user; empty where it has one. Qt would end the
// program with a fatal message as it makes the first window.
QString no_screen_reason();
