// The least a Qt Widgets program does for a freehand stroke, to hold the program's pointer moves
// against: a widget that keeps a QImage, draws each segment into it and repaints the changed
// rectangle padded by the pen, in a window of the program's size, under the same drag (drag.h);
// with no arguments it stays up for a drag by hand or by bench/latency.
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "drag.h"

namespace {

class Scribble : public QWidget {
public:
    explicit Scribble(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_StaticContents);
        image_.fill(Qt::white);
    }
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override { last_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton)) return;
        QPoint to = event->position().toPoint();
        QPainter painter(&image_);
        painter.setPen(QPen(Qt::black, pen_width_));
        painter.drawLine(last_, to);
        int pad = pen_width_ / 2 + 2;
        update(QRect(last_, to).normalized().adjusted(-pad, -pad, pad, pad));
        last_ = to;
    }
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        QPainter painter(this);
        painter.drawImage(event->rect(), image_, event->rect());
    }

private:
    static constexpr int pen_width_ = 1;
    QImage image_{220, 220, QImage::Format_RGB32};
    QPoint last_;
};

}  // namespace

int main(int argc, char** argv) {
    DragArguments drag;
    bool stay = argc == 1;
    if (!stay && !read_drag_arguments(argc, argv, drag)) {
        std::fprintf(stderr, "usage: kreslenie-scribble-probe circle|spiral MOVES FROM COUNT\n");
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Qt scribble");
    window.resize(341, 247);
    auto* scribble = new Scribble(&window);
    scribble->setGeometry(8, 16, 220, 220);
    window.show();
    if (stay) return app.exec();
    if (!QTest::qWaitForWindowExposed(window.windowHandle())) return 1;
    QCoreApplication::processEvents();
    drag_over(window.windowHandle(), scribble->geometry(), drag,
              [scribble] { return scribble->paints; });
    return 0;
}
