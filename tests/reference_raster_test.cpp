// Replays every reference script and requires the raster to match the reference pixel for pixel.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ops_canvas.h"

namespace {

namespace fs = std::filesystem;

const fs::path data_dir = fs::path(KRESLENIE_TEST_DATA_DIR) / "reference";
const fs::path out_dir = fs::path(KRESLENIE_TEST_OUT_DIR) / "reference";

std::vector<std::string> case_names() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data_dir)) {
        if (entry.path().extension() == ".ops") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

QImage to_image(const raster::Raster& r) {
    return QImage(reinterpret_cast<const uchar*>(r.data()), r.width(), r.height(),
                  r.bytes_per_line(), QImage::Format_RGB32)
        .convertToFormat(QImage::Format_RGB888);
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

TEST(ReferenceCorpus, IsComplete) {
    EXPECT_EQ(case_names().size(), 79u);
}

}  // namespace
