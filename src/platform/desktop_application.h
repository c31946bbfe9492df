#pragma once

#include <QApplication>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <vector>

// Qt's application object as the program wants it on any desktop: windows in the desktop's font
// sized as at 96 dpi, and every pointer move delivered.
class DesktopApplication final : public QApplication {
public:
    DesktopApplication(int& argc, char** argv);

    // The window shows the desktop's font sized as at 96 dpi, from now on and after every change
    // of the desktop's font or theme.
    void follow_desktop_font(QWidget& window);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The font the windows show: the desktop's font sized as at 96 dpi, or none of their own
    // where that is the desktop's font as it stands.
    QFont window_font() const;
    void size_window_fonts_later();

    std::vector<QPointer<QWidget>> windows_;
    bool sizing_pending_ = false;
};
