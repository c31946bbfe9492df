// A fresh Form1, shown on the offscreen platform, and the means to drive it and check its surface.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "finalize_application.h"
#include "ops_canvas.h"
#include "surface/qt_view.h"
#include "surface/random.h"
#include "unit1.h"
#include "widgets/application.h"

namespace form_test {

// Random(n) as the program's random source computes it from the next MT19937 output.
inline int32_t next_random(std::mt19937& generator, int32_t n) {
    return int32_t(uint64_t(generator()) * uint64_t(n) >> 32);
}

// Blue, green, red: the order in which the commands draw a colour's components.
inline TGraphicsColor next_colour(std::mt19937& generator) {
    int blue = next_random(generator, 255);
    int green = next_random(generator, 255);
    int red = next_random(generator, 255);
    return RGBToColor(uint8_t(red), uint8_t(green), uint8_t(blue));
}

// x before y, then the brush's colour, then the pen's.
inline std::string random_rectangle_ops(std::mt19937& generator, TGraphicsColor* brush,
                                        TGraphicsColor* pen) {
    int x = next_random(generator, 220);
    int y = next_random(generator, 220);
    *brush = next_colour(generator);
    *pen = next_colour(generator);
    return "brush " + std::to_string(*brush) + "\npen " + std::to_string(*pen) + "\nrectangle " +
           std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 20) + " " +
           std::to_string(y + 30) + "\n";
}

// Runs script lines, without a size line, on a canvas as the script tool would.
inline void run_ops(TCanvas& canvas, const std::string& ops) {
    std::istringstream in("size 1 1\n" + ops);
    ScriptError error;
    auto script = parse_script(in, error);
    if (!script) ADD_FAILURE() << "script line " << error.line << ": " << error.message;
    if (script) {
        for (const ScriptOp& op : script->ops) run_op(op, canvas);
    }
}

inline std::filesystem::path reference_path(const std::string& name) {
    return std::filesystem::path(KRESLENIE_TEST_DATA_DIR) / "reference" / name;
}

// The lines of a script of tests/data/reference after its size line.
inline std::string reference_ops(const std::string& name) {
    std::ifstream in(reference_path(name + ".ops"));
    std::string size_line;
    std::getline(in, size_line);
    std::stringstream rest;
    rest << in.rdbuf();
    return rest.str();
}

// What "pyramida" draws, as script lines: its reference script without the size line.
inline std::string pyramid_ops() {
    return reference_ops("fig_pyramid");
}

// "Ahoj" at y, then x, drawn from the tick's sequence, green on the canvas's brush.
inline void draw_expected_text(TCanvas& canvas, uint32_t tick) {
    std::mt19937 generator(tick);
    int y = next_random(generator, 220);
    int x = next_random(generator, 220);
    canvas.Font.Name = "Courier New";
    canvas.Font.Size = 30;
    canvas.Font.Color = clGreen;
    canvas.TextOut(x, y, "Ahoj");
}

inline QImage image_of(const raster::Raster& pixels) {
    return image_view(pixels).copy();
}

inline QImage image_of(const TCanvas& canvas) {
    return image_of(canvas.Pixels());
}

// A fresh white 220 x 220 surface after the given script lines.
inline QImage drawn(const std::string& ops) {
    TCanvas canvas(220, 220);
    run_ops(canvas, ops);
    return image_of(canvas);
}

// A raster of tests/data/reference.
inline QImage reference(const std::string& name) {
    std::filesystem::path path = reference_path(name + ".png");
    QImage image(QString::fromStdString(path.string()));
    if (image.isNull()) ADD_FAILURE() << "cannot read " << path;
    return image.convertToFormat(QImage::Format_RGB32);
}

// Empty when equal; otherwise how many pixels differ and the first of them.
inline std::string difference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            QRgb a = actual.pixel(x, y) & 0xFFFFFF, e = expected.pixel(x, y) & 0xFFFFFF;
            if (a == e) continue;
            if (count++ == 0) {
                first = QString::asprintf("(%d, %d) is #%06x, expected #%06x", x, y, a, e)
                            .toStdString();
            }
        }
    }
    return count ? std::to_string(count) + " pixels differ, first " + first : "";
}

class FormTest : public testing::Test {
protected:
    void SetUp() override {
        Application->Initialize();
        ResetRandomSource();
        SetTickSource(nullptr);
        kreslim = false;
        Application->CreateForm(Form1);
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form1));
    }

    void TearDown() override {
        delete Form1;
        Form1 = nullptr;
        SetTickSource(nullptr);
    }

    static QWindow* window() { return Form1->windowHandle(); }
    static QImage surface() { return image_of(Form1->Image1->Canvas()); }

    // A point given in surface coordinates, in the window's coordinates.
    static QPoint on_area(QPoint at) { return Form1->Image1->geometry().topLeft() + at; }

    static void click(TButton* button) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, button->geometry().center());
    }
    static void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), key, modifiers);
    }
    static void fix_tick(uint32_t tick) {
        SetTickSource([tick] { return tick; });
    }
};

}  // namespace form_test
