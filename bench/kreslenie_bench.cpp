// Each figure drawn by the program's own command and by QPainter on a QImage of the same size,
// with a plain fill of the whole surface as the floor and the cost of one freehand segment.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cwchar>
#include <numbers>
#include <random>
#include <vector>

#include "surface/qt_view.h"
#include "surface/text.h"
#include "unit1.h"
#include "widgets/application.h"

namespace {

constexpr int kSide = 220;
constexpr QImage::Format kFormat = QImage::Format_RGB32;
// Segments a 1000 Hz mouse sends in one 60 Hz frame; the repaint between them is not timed.
constexpr int kSegmentsPerFrame = 16;

QPen cosmetic_pen(const QColor& colour) {
    QPen pen(colour, 1);
    pen.setCosmetic(true);
    return pen;
}

// 200 short segments in random directions from a fixed seed; a step that would leave the
// surface goes the other way instead.
std::vector<QPoint> stroke_points() {
    std::mt19937 generator(20240611);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * std::numbers::pi);
    std::uniform_int_distribution<int> length(3, 8);
    std::vector<QPoint> points{{kSide / 2, kSide / 2}};
    QRect surface(0, 0, kSide, kSide);
    for (int i = 0; i < 200; ++i) {
        double a = angle(generator);
        int l = length(generator);
        QPoint step(int(std::lround(l * std::cos(a))), int(std::lround(l * std::sin(a))));
        if (step.isNull()) step = {l, 0};
        QPoint next = points.back() + step;
        points.push_back(surface.contains(next) ? next : points.back() - step);
    }
    return points;
}

const std::vector<QPoint>& stroke() {
    static const std::vector<QPoint> points = stroke_points();
    return points;
}

// Places for the text, spread as the command's Random(W), Random(H) spreads them.
std::vector<QPoint> text_places() {
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> coordinate(0, kSide - 1);
    std::vector<QPoint> places(64);
    for (QPoint& p : places) p = {coordinate(generator), coordinate(generator)};
    return places;
}

// The colours of the target's sixteen rings, drawn once so the painter pays nothing for them.
std::vector<QColor> ring_colours() {
    std::mt19937 generator(5);
    std::uniform_int_distribution<int> component(0, 254);
    std::vector<QColor> colours(16);
    for (QColor& c : colours) {
        int blue = component(generator);
        int green = component(generator);
        c = QColor(component(generator), green, blue);
    }
    return colours;
}

void flush_events() {
    QCoreApplication::processEvents();
}

// Start-up colours on a white surface, so every command starts from the same state.
void reset_form() {
    TCanvas& canvas = Form1->Image1->Canvas();
    Form1->Button2Click(nullptr);
    canvas.Pen.Color = clBlack;
    canvas.Brush.Color = clWhite;
    flush_events();
}

using Command = void (TForm1::*)(TObject*);

void ours(benchmark::State& state, Command command) {
    reset_form();
    for (auto _ : state) {
        (Form1->*command)(Form1);
        benchmark::ClobberMemory();
    }
    flush_events();
}

// TextOut alone, in the font the command sets, at the places the painter's text takes.
void ours_text(benchmark::State& state) {
    reset_form();
    TCanvas& canvas = Form1->Image1->Canvas();
    canvas.Font.Color = clGreen;
    canvas.Font.Name = "Courier New";
    canvas.Font.Size = 30;
    const std::vector<QPoint> places = text_places();
    size_t next = 0;
    for (auto _ : state) {
        QPoint at = places[next];
        next = (next + 1) % places.size();
        canvas.TextOut(at.x(), at.y(), "Ahoj");
        benchmark::ClobberMemory();
    }
    flush_events();
}

void ours_stroke(benchmark::State& state) {
    reset_form();
    const std::vector<QPoint>& points = stroke();
    TImage* image = Form1->Image1;
    for (auto _ : state) {
        Form1->Image1MouseDown(image, mbLeft, ssLeft, points[0].x(), points[0].y());
        for (size_t i = 1; i < points.size(); ++i) {
            Form1->Image1MouseMove(image, ssLeft, points[i].x(), points[i].y());
        }
        Form1->Image1MouseUp(image, mbLeft, 0, points.back().x(), points.back().y());
        benchmark::ClobberMemory();
    }
    flush_events();
}

// One iteration is a frame's worth of segments, each a LineTo with its rectangle marked for
// repainting on the shown window; the repaint that follows is left out of the time.
void ours_segment(benchmark::State& state) {
    Form1->show();
    reset_form();
    const std::vector<QPoint>& points = stroke();
    TImage* image = Form1->Image1;
    Form1->Image1MouseDown(image, mbLeft, ssLeft, points[0].x(), points[0].y());
    size_t next = 1;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSegmentsPerFrame; ++i) {
            Form1->Image1MouseMove(image, ssLeft, points[next].x(), points[next].y());
            next = next + 1 < points.size() ? next + 1 : 0;
        }
        auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        flush_events();
    }
    Form1->Image1MouseUp(image, mbLeft, 0, points[next].x(), points[next].y());
    Form1->hide();
    flush_events();
    // Shown as the time of one segment; a 1000 Hz mouse takes a thousand of them a second.
    state.counters["per_segment"] =
        benchmark::Counter(kSegmentsPerFrame, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

// One painter per figure on an image of the surface's size and format.
template <class Draw>
void painter(benchmark::State& state, Draw draw) {
    QImage image(kSide, kSide, kFormat);
    image.fill(Qt::white);
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        draw(p);
        p.end();
        benchmark::ClobberMemory();
    }
}

void painter_erase(QPainter& p) {
    p.fillRect(0, 0, Form1->width(), Form1->height(), Qt::white);
}

void painter_pyramid(QPainter& p) {
    p.setPen(cosmetic_pen(Qt::black));
    p.setBrush(Qt::white);
    // A pen-drawn QRect covers one pixel more each way than its width and height.
    for (int i = 1; i <= 5; ++i) p.drawRect(110 - 20 * i, 20 * (i - 1), 40 * i - 1, 19);
}

void painter_snowman(QPainter& p) {
    p.setPen(cosmetic_pen(Qt::black));
    p.setBrush(Qt::white);
    for (int i = 1; i <= 3; ++i) p.drawEllipse(110 - 20 * i, 40 * (i - 1), 40 * i - 1, 39);
}

void painter_target(QPainter& p) {
    static const std::vector<QColor> colours = ring_colours();
    p.setPen(cosmetic_pen(Qt::black));
    for (int i = 16; i >= 1; --i) {
        p.setBrush(colours[size_t(i - 1)]);
        p.drawEllipse(110 - 10 * i, 110 - 10 * i, 20 * i - 1, 20 * i - 1);
    }
}

void painter_chessboard(QPainter& p) {
    p.setPen(cosmetic_pen(Qt::black));
    p.setBrush(Qt::white);
    p.drawRect(20, 20, 159, 159);
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            p.fillRect(40 * i - 20, 40 * j - 20, 20, 20, Qt::black);
            p.fillRect(40 * i, 40 * j, 20, 20, Qt::black);
        }
    }
}

void painter_stroke(QPainter& p) {
    const std::vector<QPoint>& points = stroke();
    p.setPen(cosmetic_pen(Qt::black));
    p.drawPolyline(points.data(), int(points.size()));
}

// The font is resolved once, outside the time: the painter gets the cheapest start it can.
void painter_text(benchmark::State& state) {
    QFont font("Courier New");
    font.setPixelSize(font_pixel_height(30, 96));
    int ascent = QFontMetrics(font).ascent();
    const std::vector<QPoint> places = text_places();
    size_t next = 0;
    painter(state, [&](QPainter& p) {
        QPoint at = places[next];
        next = (next + 1) % places.size();
        p.setFont(font);
        p.setPen(cosmetic_pen(qcolor(clGreen)));
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::white);
        p.drawText(at.x(), at.y() + ascent, "Ahoj");
    });
}

// The least any figure covering the whole surface can cost: every pixel written once, by the
// C library's widest fill (wchar_t is 32 bits on Linux).
void floor_fill(benchmark::State& state) {
    std::vector<raster::Pixel> pixels(size_t(kSide) * kSide);
    raster::Pixel colour = 0xffffffffu;
    for (auto _ : state) {
        wmemset(reinterpret_cast<wchar_t*>(pixels.data()), static_cast<wchar_t>(colour),
                pixels.size());
        colour ^= 0x00ffffffu;
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}

void register_benchmarks() {
    benchmark::RegisterBenchmark("Floor/fill", floor_fill);
    benchmark::RegisterBenchmark("Ours/erase", ours, &TForm1::Button2Click);
    benchmark::RegisterBenchmark("QPainter/erase", painter<decltype(&painter_erase)>,
                                 &painter_erase);
    benchmark::RegisterBenchmark("Ours/pyramid", ours, &TForm1::Button4Click);
    benchmark::RegisterBenchmark("QPainter/pyramid", painter<decltype(&painter_pyramid)>,
                                 &painter_pyramid);
    benchmark::RegisterBenchmark("Ours/snowman", ours, &TForm1::Button5Click);
    benchmark::RegisterBenchmark("QPainter/snowman", painter<decltype(&painter_snowman)>,
                                 &painter_snowman);
    benchmark::RegisterBenchmark("Ours/target", ours, &TForm1::Button6Click);
    benchmark::RegisterBenchmark("QPainter/target", painter<decltype(&painter_target)>,
                                 &painter_target);
    benchmark::RegisterBenchmark("Ours/chessboard", ours, &TForm1::Button7Click);
    benchmark::RegisterBenchmark("QPainter/chessboard", painter<decltype(&painter_chessboard)>,
                                 &painter_chessboard);
    benchmark::RegisterBenchmark("Ours/stroke", ours_stroke);
    benchmark::RegisterBenchmark("QPainter/stroke", painter<decltype(&painter_stroke)>,
                                 &painter_stroke);
    benchmark::RegisterBenchmark("Ours/text", ours_text);
    benchmark::RegisterBenchmark("QPainter/text", painter_text);
    // The whole handlers of the two commands that re-seed the random source on each click.
    benchmark::RegisterBenchmark("Handler/text", ours, &TForm1::Button1Click);
    benchmark::RegisterBenchmark("Handler/rectangle", ours, &TForm1::Button3Click);
    benchmark::RegisterBenchmark("Ours/segment", ours_segment)->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application->Initialize();
    // The figures run with the window hidden, where update() returns at once: drawing only.
    Application->CreateForm(Form1);
    register_benchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application->Finalize();
    return 0;
}
