/*
 * Turns a flat run of bytes into a surface size and a list of drawing operations, and a written
 * script back into such bytes. Decoding reads the size first, since the table of landmark
 * coordinates is built from it, and then reads operations until one fails for want of bytes.
 * Encoding must mirror the decoder's layout byte for byte, so a change to either side needs the
 * same change in the other.
 */
#include "input_format.h"

#include <algorithm>
#include <limits>

namespace raster_fuzz {
namespace {

constexpr int32_t int_min = std::numeric_limits<int32_t>::min();
constexpr int32_t int_max = std::numeric_limits<int32_t>::max();

// Eight entries let any three-bit code index the table unchecked. The encoder writes a kind's own
// number, so entry k has to be the kind numbered k.
constexpr Kind kinds[8] = {Kind::Pen,      Kind::Brush,     Kind::MoveTo,  Kind::LineTo,
                           Kind::FillRect, Kind::Rectangle, Kind::Ellipse, Kind::LineTo};

// Tags pick entries by position, so reordering or adding any changes what saved inputs decode to.
// 46341 is the smallest whole number whose square exceeds int_max.
std::vector<int32_t> landmarks(int32_t width, int32_t height) {
    return {0,           -1,         1,           width,      width - 1, width + 1,  height,
            height - 1,  height + 1, -width,      -height,    width / 2, height / 2, int_min,
            int_min + 1, int_max,    int_max - 1, 1 << 15,    1 << 16,   -(1 << 16), 1 << 24,
            1 << 27,     -(1 << 27), 1 << 30,     -(1 << 30), 46341,     -46341,     int_max / 2,
            int_min / 2, 65535,      1 << 29,     -(1 << 29)};
}

// Reads bytes from the front of the input; every read fails once it has run out.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool next(uint8_t& out) {
        if (pos_ >= size_) return false;
        out = data_[pos_++];
        return true;
    }
    // On failure the bytes already read stay consumed and out holds only part of the number.
    bool next_le(int count, uint32_t& out) {
        out = 0;
        for (int i = 0; i < count; ++i) {
            uint8_t b;
            if (!next(b)) return false;
            out |= uint32_t(b) << (8 * i);
        }
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool read_coordinate(Bytes& in, const std::vector<int32_t>& marks, int32_t& out) {
    uint8_t tag;
    if (!in.next(tag)) return false;
    if (tag < 0x40) {
        out = marks[tag % marks.size()];
        return true;
    }
    if (tag < 0x80) {
        uint8_t offset;
        if (!in.next(offset)) return false;
        // Summed in 64 bits because int_max plus an offset of 127 would overflow 32 before the
        // clamp.
        int64_t value = int64_t(marks[(tag - 0x40) % marks.size()]) + int8_t(offset);
        out = int32_t(std::clamp<int64_t>(value, int_min, int_max));
        return true;
    }
    uint32_t raw;
    if (!in.next_le(4, raw)) return false;
    out = int32_t(raw);
    return true;
}

bool read_op(Bytes& in, const std::vector<int32_t>& marks, Op& op) {
    uint8_t code;
    if (!in.next(code)) return false;
    op.kind = kinds[code & 7];
    // For 0x90, 0x90 >> 3 is 18, whose low two bits give 2, so x shifts by 1; 0x90 >> 5 is 4, so y
    // shifts by 1 too.
    op.shift_x = int32_t(code >> 3 & 3) - 1;
    op.shift_y = int32_t(code >> 5) - 3;
    if (op.kind == Kind::Pen || op.kind == Kind::Brush) {
        uint32_t colour;
        if (!in.next_le(3, colour)) return false;
        op.args[0] = int32_t(colour);
        return true;
    }
    for (int i = 0; i < arity(op.kind); ++i) {
        if (!read_coordinate(in, marks, op.args[size_t(i)])) return false;
    }
    return true;
}

void put_le(std::vector<uint8_t>& out, int count, uint32_t value) {
    for (int i = 0; i < count; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// Seeds move every figure by (1, 1) for the translation check.
constexpr uint8_t seed_shift = (1 + 1) << 3 | (1 + 3) << 5;

}  // namespace

std::optional<Input> decode(const uint8_t* data, size_t size) {
    Bytes in(data, size);
    uint32_t width, height;
    if (!in.next_le(2, width) || !in.next_le(2, height)) return std::nullopt;
    Input input;
    input.width = int32_t(width % max_side) + 1;
    input.height = int32_t(height % max_side) + 1;
    std::vector<int32_t> marks = landmarks(input.width, input.height);
    // One Op serves every round, so arguments past a kind's arity keep values from earlier
    // operations.
    for (Op op; read_op(in, marks, op);) input.ops.push_back(op);
    return input;
}

std::optional<std::vector<uint8_t>> encode_script(std::istream& in, std::string& error) {
    ScriptError script_error;
    std::optional<Script> script = parse_script(in, script_error);
    if (!script) {
        error = "line " + std::to_string(script_error.line) + ": " + script_error.message;
        return std::nullopt;
    }
    // A side of 301 would otherwise wrap to 1 in the decoder's modulo.
    if (script->width > max_side || script->height > max_side) {
        error = "the fuzzed surface is 1.." + std::to_string(max_side) + " per side";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    put_le(out, 2, uint32_t(script->width - 1));
    put_le(out, 2, uint32_t(script->height - 1));
    for (const ScriptOp& op : script->ops) {
        Kind kind = op.kind;
        out.push_back(uint8_t(uint8_t(kind) | seed_shift));
        if (kind == Kind::Pen || kind == Kind::Brush) {
            put_le(out, 3, uint32_t(op.args[0]));
            continue;
        }
        for (int i = 0; i < arity(kind); ++i) {
            // Tag 0x80 selects the raw form, which keeps each coordinate exact whatever the
            // landmarks are.
            out.push_back(0x80);
            put_le(out, 4, uint32_t(op.args[size_t(i)]));
        }
    }
    return out;
}

}  // namespace raster_fuzz
