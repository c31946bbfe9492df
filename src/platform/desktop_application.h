#pragma once

#include <QApplication>
#include <QFont>

// Qt's application object as the program wants it on any desktop: windows in the desktop's font
// sized as at 96 dpi, and every pointer move delivered.
class DesktopApplication final : public QApplication {
public:
    DesktopApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    // The font the windows show: the desktop's font sized as at 96 dpi, or none of their own
    // where that is the desktop's font as it stands.
    QFont window_font() const;
    void size_window_fonts_later();

    bool sizing_pending_ = false;
};
