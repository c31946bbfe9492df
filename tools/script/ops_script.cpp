/*
 * Reads a drawing script into a list of checked operations, and escapes text for messages.
 * parse_script takes the stream a line at a time: split cuts the line into words, the names table
 * gives the first word's kind, and read_args has parse_number turn the rest into numbers. The
 * first bad line ends the parse with its number and the reason in ScriptError, so no partial
 * script is handed back for it.
 */
#include "ops_script.h"

#include <charconv>
#include <sstream>
#include <string_view>

namespace {

struct OpName {
    std::string_view name;
    OpKind kind;
};

constexpr OpName names[] = {
    {"pen", OpKind::Pen},           {"brush", OpKind::Brush},
    {"fillrect", OpKind::FillRect}, {"rectangle", OpKind::Rectangle},
    {"ellipse", OpKind::Ellipse},   {"moveto", OpKind::MoveTo},
    {"lineto", OpKind::LineTo},
};

// A coordinate must fit in 32 signed bits, a colour in 0x00BBGGRR.
std::optional<int64_t> parse_number(const std::string& token, bool colour) {
    std::string_view digits = token;
    bool negative = !digits.empty() && digits.front() == '-';
    // The sign comes off before the prefix is looked for, so `-0x10` reads as -16.
    if (negative) digits.remove_prefix(1);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    uint64_t magnitude = 0;
    // from_chars takes neither a prefix nor a plus sign, and stops at the first character that is
    // not a digit, so the check on `end` is what refuses `12abc`. A bare `0x` is too short for the
    // hexadecimal branch: it is read in base 10, stops at the x and is refused too.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    // Bounded while still unsigned, so that the cast and the negation below cannot overflow; the
    // exact limits follow, where -2147483648 passes as a coordinate and 2147483648 does not.
    if (magnitude > (uint64_t(1) << 32)) return std::nullopt;
    int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (colour) return value >= 0 && value <= 0xFFFFFF ? std::optional(value) : std::nullopt;
    return value >= INT32_MIN && value <= INT32_MAX ? std::optional(value) : std::nullopt;
}

// A word of the script in quotes, as a message shows it.
std::string quoted(const std::string& word) {
    // Appended, not "'" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on the latter.
    std::string text = "'";
    return text.append(printable(word)).append("'");
}

std::vector<std::string> split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> tokens;
    for (std::string token; words >> token;) tokens.push_back(token);
    return tokens;
}

// Checks the argument count and reads the arguments, or says what is wrong with them.
std::optional<std::string> read_args(const std::vector<std::string>& tokens, int arity, bool colour,
                                     std::array<int32_t, 4>& args) {
    if (int(tokens.size()) - 1 != arity) {
        return quoted(tokens[0]) + " takes " + std::to_string(arity) + " argument(s), got " +
               std::to_string(tokens.size() - 1);
    }
    for (int i = 0; i < arity; ++i) {
        auto value = parse_number(tokens[size_t(i) + 1], colour);
        if (!value) {
            return quoted(tokens[size_t(i) + 1]) + " is not " +
                   (colour ? "a colour 0x00BBGGRR" : "a 32-bit integer");
        }
        args[size_t(i)] = int32_t(*value);
    }
    return std::nullopt;
}

}  // namespace

std::string printable(std::string_view text, size_t limit) {
    std::string shown;
    for (char c : text.substr(0, limit)) {
        // Unsigned, because a plain char may be negative and would then index outside `hex`. Byte
        // 0x1B comes out as the four characters \x1b, so `limit` counts bytes read, not characters
        // shown.
        auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            static constexpr char hex[] = "0123456789abcdef";
            shown += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
        }
    }
    if (text.size() > limit) {
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return shown;
}

std::optional<Script> parse_script(std::istream& in, ScriptError& error) {
    Script script;
    bool sized = false;
    std::string line;
    // Blank and comment lines count too, since `continue` still runs the increment. After the loop
    // it is one past the last line read: 4 for a script of three lines.
    int number = 1;
    for (; std::getline(in, line); ++number) {
        std::vector<std::string> tokens = split(line);
        // split never yields an empty word, so a first word has a first character to test.
        if (tokens.empty() || tokens[0][0] == '#') continue;
        auto fail = [&](std::string message) {
            error = {number, std::move(message)};
            return std::nullopt;
        };
        std::array<int32_t, 4> args{};
        if (tokens[0] == "size") {
            if (sized) return fail("'size' may appear only once");
            if (auto problem = read_args(tokens, 2, false, args)) return fail(*problem);
            if (args[0] < 1 || args[1] < 1 || args[0] > max_script_side ||
                args[1] > max_script_side) {
                return fail("size must be 1.." + std::to_string(max_script_side) + " on each side");
            }
            script.width = int32_t(args[0]);
            script.height = int32_t(args[1]);
            sized = true;
            continue;
        }
        const OpName* op = nullptr;
        for (const OpName& n : names) {
            if (n.name == tokens[0]) op = &n;
        }
        if (!op) return fail("unknown operation " + quoted(tokens[0]));
        if (!sized) return fail("the first operation must be 'size W H'");
        bool colour = op->kind == OpKind::Pen || op->kind == OpKind::Brush;
        if (auto problem = read_args(tokens, arity(op->kind), colour, args)) {
            return fail(*problem);
        }
        script.ops.push_back({op->kind, args, number, line});
    }
    if (!sized) {
        error = {number, "the script ends before its 'size W H' line"};
        return std::nullopt;
    }
    return script;
}
