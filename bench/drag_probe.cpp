// The program's window under a freehand drag of MOVES pointer moves (default 0), sent as the
// window system sends them, each followed by the repaint it causes. Under callgrind started with
// --collect-atstart=no only the drag is counted, start-up and teardown left out; bench/drag
// counts a run with moves against one without.
#include <valgrind/callgrind.h>

#include <QTest>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "unit1.h"
#include "widgets/application.h"

namespace {

// Counts the drawing area's paints, so that a run shows it repainted once per move.
class PaintCount : public QObject {
public:
    explicit PaintCount(QObject* widget) : QObject(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int moves = argc > 1 ? std::atoi(argv[1]) : 0;
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    QWindow* window = Form1->windowHandle();
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    QCoreApplication::processEvents();

    // Round a circle of radius 80 in steps of about 5 pixels, as a hand drags a mouse.
    QPointF centre = QRectF(Form1->Image1->geometry()).center();
    auto at = [&](int i) {
        return (centre + QPointF(80 * std::cos(0.06 * i), 80 * std::sin(0.06 * i))).toPoint();
    };
    auto* count = new PaintCount(Form1->Image1);
    CALLGRIND_TOGGLE_COLLECT;
    QTest::mousePress(window, Qt::LeftButton, {}, at(0));
    for (int i = 1; i <= moves; ++i) QTest::mouseMove(window, at(i));
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(moves));
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%d moves, %d repaints of the drawing area\n", moves, count->paints);
    Application->Finalize();
    return 0;
}
