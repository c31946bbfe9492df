// Replays every reference script and requires the raster to match the reference pixel for pixel.
// To add a case, put two files into tests/data/reference/: NAME.ops, a drawing script (see
// tools/script/ops_script.h), and NAME.png, the picture it must give as 8-bit RGB, worked out
// apart from this code. Every script found there is a case; a script without its picture, or a
// picture without its script, fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ops_canvas.h"
#include "surface/qt_view.h"

namespace {

namespace fs = std::filesystem;

const fs::path data_dir = fs::path(KRESLENIE_TEST_DATA_DIR) / "reference";
const fs::path out_dir = fs::path(KRESLENIE_TEST_OUT_DIR) / "reference";

// The names of the folder's files with this extension, sorted; none when there is no folder.
std::vector<std::string> names_of(const std::string& extension) {
    std::vector<std::string> names;
    if (!fs::is_directory(data_dir)) return names;
    for (const auto& entry : fs::directory_iterator(data_dir)) {
        if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> case_names() {
    return names_of(".ops");
}

QImage to_image(const raster::Raster& r) {
    return image_view(r).convertToFormat(QImage::Format_RGB888);
}

QString hex(QRgb c) {
    return QString::asprintf("#%06x", c & 0xffffff);
}

// The last operation whose changed box holds the pixel: the one that drew it.
std::string drawn_by(const Script& script, int x, int y) {
    TCanvas canvas(script.width, script.height);
    std::string last = "nothing (the surface's start colour)";
    for (const ScriptOp& op : script.ops) {
        raster::Box box;
        canvas.OnChange = [&](const raster::Box& b) { box = b; };
        run_op(op, canvas);
        if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
            last = "line " + std::to_string(op.line) + " '" + op.text + "'";
        }
    }
    return last;
}

void write_diff(const std::string& name, const QImage& expected, const QImage& actual) {
    fs::create_directories(out_dir);
    QImage diff(expected.size(), QImage::Format_RGB888);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            bool same = expected.pixel(x, y) == actual.pixel(x, y);
            diff.setPixel(x, y, same ? qRgb(255, 255, 255) : qRgb(255, 0, 0));
        }
    }
    auto path = [&](const char* suffix) {
        return QString::fromStdString((out_dir / (name + suffix)).string());
    };
    expected.save(path(".expected.png"));
    actual.save(path(".actual.png"));
    diff.save(path(".diff.png"));
}

class ReferenceRaster : public testing::TestWithParam<std::string> {};

TEST_P(ReferenceRaster, MatchesEveryPixel) {
    const std::string name = GetParam();
    std::ifstream in(data_dir / (name + ".ops"));
    ScriptError error;
    auto script = parse_script(in, error);
    ASSERT_TRUE(script) << name << ".ops:" << error.line << ": " << error.message;

    TCanvas canvas(script->width, script->height);
    for (const ScriptOp& op : script->ops) run_op(op, canvas);
    QImage actual = to_image(canvas.Pixels());
    QImage expected(QString::fromStdString((data_dir / (name + ".png")).string()));
    ASSERT_FALSE(expected.isNull()) << "cannot read " << name << ".png";
    expected = expected.convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(expected.size(), actual.size());

    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) == actual.pixel(x, y)) continue;
            write_diff(name, expected, actual);
            FAIL() << name << ": first wrong pixel (" << x << ", " << y << "): expected "
                   << hex(expected.pixel(x, y)).toStdString() << ", got "
                   << hex(actual.pixel(x, y)).toStdString() << ", drawn by "
                   << drawn_by(*script, x, y) << "; images in " << out_dir.string();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, ReferenceRaster, testing::ValuesIn(case_names()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

TEST(ReferenceCorpus, IsNotEmptyAndPairsEveryScriptWithItsPicture) {
    const std::vector<std::string> scripts = names_of(".ops");
    const std::vector<std::string> pictures = names_of(".png");
    EXPECT_FALSE(scripts.empty()) << "no scripts in " << data_dir;
    std::vector<std::string> unpaired;
    std::set_symmetric_difference(scripts.begin(), scripts.end(), pictures.begin(), pictures.end(),
                                  std::back_inserter(unpaired));
    EXPECT_EQ(unpaired, std::vector<std::string>{}) << "names with only a script or a picture";
}

}  // namespace
