// The program's window under a freehand drag (drag.h), its drawing area's repaints counted.
#include <QWindow>

#include "drag.h"
#include "unit1.h"
#include "widgets/application.h"

namespace {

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
    DragArguments drag;
    if (!read_drag_arguments(argc, argv, drag)) {
        std::fprintf(stderr, "usage: kreslenie-drag-probe circle|spiral MOVES FROM COUNT\n");
        return 2;
    }
    Application->Initialize();
    Application->CreateForm(Form1);
    Form1->show();
    QWindow* window = Form1->windowHandle();
    if (!QTest::qWaitForWindowExposed(window)) return 1;
    QCoreApplication::processEvents();
    auto* count = new PaintCount(Form1->Image1);
    drag_over(window, Form1->Image1->geometry(), drag, [count] { return count->paints; });
    Application->Finalize();
    return 0;
}
