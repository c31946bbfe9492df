// The raster fuzzer's checks, run on the reference scripts and on the inputs kept in
// tests/data/fuzz-regressions/ (see its README), and the input format that turns the scripts
// into the fuzzer's seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "input_format.h"
#include "raster_check.h"

namespace {

namespace fs = std::filesystem;
using raster_fuzz::Kind;

// Runs each kept input through raster_fuzz::run_and_check as a case of its own, then tests the
// byte format those inputs use. files() lists a folder, input_from() turns a script or a raw file
// into bytes, and FuzzInput expects no finding and at least one drawing from them. The format
// tests send scripts through encode_script() and back through decode(), or feed hand-written bytes
// straight to decode() by way of decoded() and moveto_x().
const fs::path data_dir = KRESLENIE_TEST_DATA_DIR;

// A missing folder gives an empty list instead of the exception directory_iterator would throw, so
// FuzzInputFolders can report it as an ordinary failure.
std::vector<fs::path> files(const fs::path& dir, const std::string& extension) {
    std::vector<fs::path> found;
    if (!fs::is_directory(dir)) return found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == extension) found.push_back(entry.path());
    }
    // The directory iterator promises no order; sorting gives the cases the same order on every
    // machine.
    std::sort(found.begin(), found.end());
    return found;
}

// A refused script comes back as no bytes with the reason in error. A raw file that can't be
// opened also comes back as no bytes, but leaves error untouched.
std::vector<uint8_t> input_from(const fs::path& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (path.extension() == ".ops") {
        return raster_fuzz::encode_script(in, error).value_or(std::vector<uint8_t>{});
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzInput : public testing::TestWithParam<fs::path> {};

TEST_P(FuzzInput, PassesEveryCheck) {
    std::string error;
    std::vector<uint8_t> input = input_from(GetParam(), error);
    ASSERT_FALSE(input.empty()) << GetParam() << ": " << error;
    raster_fuzz::Outcome outcome = raster_fuzz::run_and_check(input.data(), input.size());
    EXPECT_EQ(outcome.finding, "") << GetParam();
    EXPECT_GT(outcome.drawings, 0u) << GetParam() << " draws nothing, so it checks nothing";
}

// gtest takes only letters, digits and underscores in a case name and wants each name once per
// suite. A stem "thin-line" becomes "thin_line", so two files whose names differ only in
// punctuation would clash.
std::string case_name(const testing::TestParamInfo<fs::path>& info) {
    std::string name = info.param.stem().string();
    // isalnum is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the unsigned parameter.
    auto not_alphanumeric = [](unsigned char c) { return !std::isalnum(c); };
    std::replace_if(name.begin(), name.end(), not_alphanumeric, '_');
    return name;
}

// Has to stay below data_dir: constants in one file are initialised in the order they are written.
const fs::path reference_dir = data_dir / "reference";
const fs::path regression_dir = data_dir / "fuzz-regressions";

INSTANTIATE_TEST_SUITE_P(Reference, FuzzInput, testing::ValuesIn(files(reference_dir, ".ops")),
                         case_name);
INSTANTIATE_TEST_SUITE_P(Regression, FuzzInput, testing::ValuesIn(files(regression_dir, ".bin")),
                         case_name);

// A missing or emptied folder would leave its suite with no case, which passes.
TEST(FuzzInputFolders, HoldInputs) {
    EXPECT_FALSE(files(reference_dir, ".ops").empty()) << "no scripts in " << reference_dir;
    EXPECT_FALSE(files(regression_dir, ".bin").empty()) << "no inputs in " << regression_dir;
}

// Refused bytes and bytes without a whole operation both give an empty list; a test that must tell
// them apart calls decode() itself.
std::vector<raster_fuzz::Op> decoded(const std::vector<uint8_t>& bytes) {
    auto input = raster_fuzz::decode(bytes.data(), bytes.size());
    return input ? input->ops : std::vector<raster_fuzz::Op>{};
}

TEST(FuzzInputFormat, ScriptsDecodeToTheirOwnOperations) {
    std::istringstream script(
        "# a comment\n"
        "size 300 1\n"
        "pen 0xFFC080\n"
        "brush 0\n"
        "moveto -2147483648 2147483647\n"
        "lineto 0x10 -1\n"
        "fillrect 010 2 3 4\n"
        "rectangle -5 -6 -7 -8\n"
        "ellipse 2147483647 0 -2147483648 65536\n");
    std::string error;
    auto bytes = raster_fuzz::encode_script(script, error);
    ASSERT_TRUE(bytes) << error;
    auto input = raster_fuzz::decode(bytes->data(), bytes->size());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->width, 300);
    EXPECT_EQ(input->height, 1);
    struct Expected {
        Kind kind;
        std::array<int32_t, 4> args;
    };
    // Arguments left out of a row are zero, so the comparison also requires decode() to leave
    // zeros in those an operation doesn't use.
    const Expected expected[] = {
        {Kind::Pen, {0xFFC080}},
        {Kind::Brush, {0}},
        {Kind::MoveTo, {INT32_MIN, INT32_MAX}},
        {Kind::LineTo, {16, -1}},
        {Kind::FillRect, {10, 2, 3, 4}},  // decimal, as the replay tool reads it
        {Kind::Rectangle, {-5, -6, -7, -8}},
        {Kind::Ellipse, {INT32_MAX, 0, INT32_MIN, 65536}},
    };
    // Stops the test on a different count, since the loop below indexes both lists by the expected
    // length.
    ASSERT_EQ(input->ops.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(input->ops[i].kind, expected[i].kind) << "operation " << i;
        EXPECT_EQ(input->ops[i].args, expected[i].args) << "operation " << i;
        EXPECT_TRUE(input->ops[i].shift_x != 0 || input->ops[i].shift_y != 0)
            << "operation " << i << " is not moved for the translation check";
    }
}

TEST(FuzzInputFormat, RefusesScriptsItCannotEncode) {
    // In order: no size, an operation before the size, a side above 300, a second size, an unknown
    // operation, a missing coordinate, a coordinate one above INT32_MAX and a colour one above 24
    // bits.
    const char* bad[] = {
        "",
        "pen 0\nsize 4 4\n",
        "size 301 4\n",
        "size 4 4\nsize 4 4\n",
        "size 4 4\ncircle 1 1 1\n",
        "size 4 4\nlineto 1\n",
        "size 4 4\nlineto 1 2147483648\n",
        "size 4 4\npen 0x1000000\n",
    };
    for (const char* text : bad) {
        std::istringstream script(text);
        std::string error;
        EXPECT_FALSE(raster_fuzz::encode_script(script, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A surface of 17 x 23 and one moveto whose x coordinate is written as `coordinate`.
std::optional<int32_t> moveto_x(const std::vector<uint8_t>& coordinate) {
    // Each side is stored less one in two bytes, low byte first, so 16, 0 means 17 and 22, 0 means
    // 23.
    std::vector<uint8_t> bytes = {16, 0, 22, 0, uint8_t(Kind::MoveTo)};
    bytes.insert(bytes.end(), coordinate.begin(), coordinate.end());
    // The y coordinate, a landmark tag of one byte. If x needed more bytes than it was given, it
    // would swallow this one and the moveto would be cut short, giving nullopt.
    bytes.push_back(0);
    auto ops = decoded(bytes);
    if (ops.size() != 1) return std::nullopt;
    return ops[0].args[0];
}

TEST(FuzzInputFormat, LandmarksHoldTheExtremesAndTheSurfaceEdges) {
    std::vector<std::optional<int32_t>> marks;
    // A tag below 0x40 is a whole coordinate in one byte. 17 and 23 in the list below are this
    // surface's width and height.
    for (uint8_t tag = 0; tag < 0x40; ++tag) marks.push_back(moveto_x({tag}));
    for (int32_t wanted : {INT32_MIN, INT32_MIN + 1, INT32_MAX, 0, -1, 17, 23, 1 << 16, 1 << 27,
                           1 << 30, -(1 << 30)}) {
        EXPECT_NE(std::find(marks.begin(), marks.end(), wanted), marks.end()) << wanted;
    }
}

TEST(FuzzInputFormat, OffsetsFromLandmarksSaturateInsteadOfWrapping) {
    for (uint8_t tag = 0; tag < 0x40; ++tag) {
        std::optional<int32_t> landmark = moveto_x({tag});
        ASSERT_TRUE(landmark) << "tag " << int(tag);
        // Held in 64 bits so that the test's own sum can't overflow: INT32_MAX + 1 is formed here
        // and then clamped back to INT32_MAX.
        int64_t mark = *landmark;
        for (int offset = -128; offset < 128; ++offset) {
            int64_t wanted = std::clamp<int64_t>(mark + offset, INT32_MIN, INT32_MAX);
            // Adding 0x40 to a landmark's tag announces one signed offset byte after it; -128 is
            // written as 0x80.
            ASSERT_EQ(moveto_x({uint8_t(0x40 + tag), uint8_t(offset)}), int32_t(wanted))
                << "landmark " << mark << " offset " << offset;
        }
    }
    // Tag 0x80 is followed by the plain value in four bytes, low byte first, here with the sign
    // bit set.
    EXPECT_EQ(moveto_x({0x80, 0x01, 0x02, 0x03, 0x84}), int32_t(0x84030201u));
}

TEST(FuzzInputFormat, SidesWrapIntoTheFuzzedRangeAndCutOperationsAreDropped) {
    // 0x012b is 299 and gives side 300; 0x012c is 300 and wraps round to side 1.
    auto input = raster_fuzz::decode(std::vector<uint8_t>{0x2b, 0x01, 0x2c, 0x01}.data(), 4);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->width, 300);
    EXPECT_EQ(input->height, 1);
    // The two sides take four bytes, so three are refused outright instead of giving an empty
    // list.
    EXPECT_FALSE(raster_fuzz::decode(std::vector<uint8_t>{1, 2, 3}.data(), 3));
    // An ellipse needs four coordinates and gets three.
    EXPECT_TRUE(decoded({0, 0, 0, 0, uint8_t(Kind::Ellipse), 0, 0, 0}).empty());
    // The pen has its three colour bytes and is kept; the brush has one of three and is dropped.
    EXPECT_EQ(decoded({0, 0, 0, 0, uint8_t(Kind::Pen), 1, 2, 3, uint8_t(Kind::Brush), 1}).size(),
              1u);
}

}  // namespace
