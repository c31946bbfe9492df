#pragma once

#include <QString>

// The program's lines on standard error, each whole and once, from any thread; and what Qt says
// while it starts, held back: when it cannot start, it ends in a fatal message and an abort, and a
// user should get one line and an exit status instead.
namespace start_up_messages {

// Prints "kreslenie: " and the line.
void say(const QString& line);

// From now on Qt's messages are held, a fatal one ends the program with one line and status 1,
// and so does a display that does not answer until stop_holding(), and from here to the end, a
// broken connection to the display.
void hold();

// Qt's messages go where they went before hold(), but for a broken connection.
void stop_holding();

// Prints what was held, once.
void print_held();

// Prints what was held and then the line, and ends the program with status 1.
[[noreturn]] void exit_with(const QString& line);

// Ends the program with status 1 as a fatal message of Qt's would while held: in one line, this
// one unless a display that did not answer explains it, with Qt's reason where it gave one.
[[noreturn]] void exit_in_place_of_qt(const QString& line);

}  // namespace start_up_messages
