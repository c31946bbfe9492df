#pragma once

#include <QString>

// What Qt says while it starts is held back: when it cannot start, it ends in a fatal message and
// an abort, and a user should get one line and an exit status instead.
namespace start_up_messages {

// From now on Qt's messages are held, and a fatal one ends the program with one line and status 1.
void hold();

// Qt's messages go where they went before hold().
void stop_holding();

// Prints what was held, once.
void print_held();

// Forgets what was held: a new start of Qt says it all again.
void forget_held();

// Prints what was held and then the line, and ends the program with status 1.
[[noreturn]] void exit_with(const QString& line);

}  // namespace start_up_messages
