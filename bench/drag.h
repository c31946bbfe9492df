// The drag both drag probes make: the left button held through MOVES pointer moves along a path,
// sent as the window system sends them, each followed by the repaint it causes. Under callgrind
// started with --collect-atstart=no only the moves FROM to FROM + COUNT - 1 and their repaints
// are counted, so that a stretch at the end of a long stroke can be held against its start.
#pragma once

#include <valgrind/callgrind.h>

#include <QCoreApplication>
#include <QString>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>

struct DragArguments {
    QString path;
    int moves = 0, from = 0, count = 0;
};

// usage: PROBE circle|spiral MOVES FROM COUNT
inline bool read_drag_arguments(int argc, char** argv, DragArguments& drag) {
    if (argc != 5) return false;
    drag.path = QString::fromLocal8Bit(argv[1]);
    drag.moves = std::atoi(argv[2]);
    drag.from = std::atoi(argv[3]);
    drag.count = std::atoi(argv[4]);
    return (drag.path == "circle" || drag.path == "spiral") && drag.moves > 0 && drag.from >= 0 &&
           drag.count > 0 && drag.from + drag.count <= drag.moves;
}

// A circle of radius 80 in steps of about 5 pixels, as a hand drags a mouse: it comes back over
// its own pixels every 105 moves.
inline QPointF circle_point(int i) {
    return {80 * std::cos(0.06 * i), 80 * std::sin(0.06 * i)};
}

// A spiral out from the centre, 2.5 pixels a turn, in steps of 1.5 pixels along it: it never
// comes back near its own pixels, and 10 000 moves still fit in a 220 x 220 area.
inline QPointF spiral_point(int i) {
    constexpr double turn = 2.5, step = 1.5, start = 4;
    // On r = b * angle the length from the centre is close to b * angle^2 / 2.
    constexpr double b = turn / (2 * std::numbers::pi);
    double length = start * start / (2 * b) + step * i;
    double angle = std::sqrt(2 * length / b);
    return {b * angle * std::cos(angle), b * angle * std::sin(angle)};
}

// Drags over AREA (window coordinates) and prints what it counted.
inline void drag_over(QWindow* window, QRect area, const DragArguments& drag,
                      const std::function<int()>& paints) {
    auto path = drag.path == "circle" ? circle_point : spiral_point;
    QPointF centre = QRectF(area).center();
    auto at = [&](int i) { return (centre + path(i)).toPoint(); };
    QTest::mousePress(window, Qt::LeftButton, {}, at(0));
    QCoreApplication::processEvents();
    int counted = 0;
    for (int i = 1; i <= drag.moves; ++i) {
        // Each end of the stretch waits for the repaints before it, so that it counts its own.
        if (i == drag.from + 1) {
            QCoreApplication::processEvents();
            counted = -paints();
            CALLGRIND_TOGGLE_COLLECT;
        }
        QTest::mouseMove(window, at(i));
        if (i == drag.from + drag.count) {
            QCoreApplication::processEvents();
            CALLGRIND_TOGGLE_COLLECT;
            counted += paints();
        }
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(drag.moves));
    std::printf("%s of %d moves: moves %d to %d counted, %d repaints of the drawing area\n",
                qPrintable(drag.path), drag.moves, drag.from + 1, drag.from + drag.count, counted);
}
