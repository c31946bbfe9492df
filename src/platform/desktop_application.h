#pragma once

#include <QApplication>

// Qt's application object as the program wants it on any desktop: fonts sized as at 96 dpi, and
// every pointer move delivered.
class DesktopApplication final : public QApplication {
public:
    DesktopApplication(int& argc, char** argv);

    // The screen's dpi after the rounded factor is taken out is 96 only where the factor was whole;
    // the window's fonts are sized as at 96 dpi all the same, and so is each font a platform theme
    // such as qt6ct sets once the loop runs or when the user changes it.
    void size_fonts_for_96_dpi();

protected:
    bool event(QEvent* event) override;

private:
    bool sizing_ = false;
};
