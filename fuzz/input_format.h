#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "ops_script.h"

// The fuzzer's input: a surface size and a sequence of drawing operations and state changes.
//
// Bytes 0-3: width - 1 and height - 1 as little-endian 16-bit numbers, each taken modulo
// max_side. Then one operation after another until the input runs out:
//   an opcode byte: bits 0-2 the kind (OpKind's order; 7 is a second LineTo), bits 3-4 and 5-7 the
//     shift (x: 0..3 -> -1..2, y: 0..7 -> -3..4) the checker moves the figure by;
//   pen, brush: 3 bytes, the colour 0x00BBGGRR little-endian;
//   moveto, lineto: 2 coordinates; fillrect, rectangle, ellipse: 4 coordinates.
// A coordinate is a tag byte t:
//   t < 0x40:  landmarks[t % count];
//   t < 0x80:  landmarks[(t - 0x40) % count] plus the next byte as a signed 8-bit offset,
//              saturated to 32 bits;
//   otherwise: the next 4 bytes as a little-endian signed 32-bit number.
// Landmarks are the 32-bit extremes, powers of two where arithmetic tends to overflow, and
// values around the surface's edges. An operation cut short by the end of the input is dropped.
namespace raster_fuzz {

constexpr int32_t max_side = 300;

using Kind = OpKind;

struct Op {
    Kind kind = Kind::MoveTo;
    std::array<int32_t, 4> args{};  // coordinates, or the colour in args[0]
    int32_t shift_x = 0;
    int32_t shift_y = 0;
};

struct Input {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Op> ops;
};

// Nothing when the input is too short to hold a size.
std::optional<Input> decode(const uint8_t* data, size_t size);

// Encodes a drawing script (see ops_script.h) of at most max_side a side so that it decodes to
// the same operations. On failure says why.
std::optional<std::vector<uint8_t>> encode_script(std::istream& in, std::string& error);

}  // namespace raster_fuzz
