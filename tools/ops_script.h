#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "canvas.h"

// A script of drawing operations, one per line: `size W H` first, then pen, brush, fillrect,
// rectangle, ellipse, moveto and lineto with decimal (or 0x hexadecimal) arguments.
struct ScriptOp {
    enum Kind { Pen, Brush, FillRect, Rectangle, Ellipse, MoveTo, LineTo };
    Kind kind;
    std::array<int64_t, 4> args{};
    int line = 0;
    std::string text;  // the line as written, for messages
};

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
std::optional<Script> parse_script(std::istream& in, ScriptError& error);

// Runs one operation on the canvas.
void run_op(const ScriptOp& op, TCanvas& canvas);
