// The start-up baseline: an empty Qt Widgets window with the program's eight controls at their
// places, quitting right after its first frame, as the start-up probe does.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "first_frame.h"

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
    // Stands where the drawing area stands; its first paint is the first frame.
    auto* area = new QLabel(&window);
    area->setGeometry(8, 16, 220, 220);
    new QuitAfterFirstFrame(area);
    window.show();
    return app.exec();
}
