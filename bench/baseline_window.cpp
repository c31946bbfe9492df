// The start-up baseline: an empty Qt Widgets window with the program's eight controls at their
// places, quitting right after its first frame has been painted, as the start-up probe does.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace {

// Stands where the drawing area stands; its first paint is the first frame.
class Area : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Form1");
    window.resize(341, 247);
    window.move(864, 168);
    const char* captions[] = {"Pis",       "Zmaz", "Nakresli",  "pyramida",
                              "Snehuliak", "Terc", "Sachovnica"};
    for (int i = 0; i < 7; ++i) {
        auto* button = new QPushButton(captions[i], &window);
        button->setGeometry(240, 16 + 24 * i, 75, 25);
    }
    auto* area = new Area(&window);
    area->setGeometry(8, 16, 220, 220);
    window.show();
    return app.exec();
}
