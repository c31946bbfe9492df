#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A script of drawing operations, one per line: `size W H` first, then pen, brush, fillrect,
// rectangle, ellipse, moveto and lineto with decimal (or 0x hexadecimal) arguments; a line whose
// first word starts with `#` is a comment. Coordinates are 32-bit, colours 0x00BBGGRR.
// The seven operations. The fuzzer's inputs number them in this order (fuzz/input_format.h), so
// its saved inputs keep their meaning only while the order stays.
enum class OpKind : uint8_t { Pen, Brush, MoveTo, LineTo, FillRect, Rectangle, Ellipse };

// A colour, a point, or the two corners of a box.
constexpr int arity(OpKind kind) {
    switch (kind) {
        case OpKind::Pen:
        case OpKind::Brush:
            return 1;
        case OpKind::MoveTo:
        case OpKind::LineTo:
            return 2;
        default:
            return 4;
    }
}

struct ScriptOp {
    OpKind kind;
    std::array<int32_t, 4> args{};  // coordinates, or the colour in args[0]
    int line = 0;
    std::string text;  // the line as written, for messages
};

// Sides of the surface a script may ask for, 1 to this.
constexpr int32_t max_script_side = 1 << 14;

struct Script {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ScriptOp> ops;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Reads a whole script; on failure fills `error` with the first bad line and returns nothing.
// The message shows the script's words as printable text (see printable).
std::optional<Script> parse_script(std::istream& in, ScriptError& error);

// Text from a file or the command line, fit for a message on a terminal: bytes outside printable
// ASCII, which include NUL and the escape sequences that drive a terminal, shown as \xHH, a
// backslash as \\, and text longer than `limit` bytes cut, saying how long it was.
constexpr size_t max_word_shown = 64;
std::string printable(std::string_view text, size_t limit = max_word_shown);
