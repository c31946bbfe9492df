#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/form.h"

class DesktopApplication;

// The application object: owns the toolkit's application and the forms, and runs the loop.
class TApplication {
public:
    ~TApplication();

    void Initialize();

    // Builds a form, sets Reference to it before its creation event runs, and frees it when
    // the application ends unless it was deleted before. The first form created that is still
    // alive is the main window; where it would not fit the screen at the scale Qt started at,
    // Qt starts again at one where it does, and the form is built anew.
    template <class T>
    void CreateForm(T*& Reference) {
        auto* form = new T();
        // At a factor far beyond the screen, Qt's screen is a few logical pixels, too coarse to
        // measure by; the next start measures again at the factor it chose.
        for (int restarts = 0; restarts < 3; ++restarts) {
            std::optional<int> factor = factor_to_fit(*form);
            if (!factor) break;
            delete form;
            restart_qt_at(*factor);
            form = new T();
        }
        Reference = form;
        adopt(form);
        form->Loaded();
    }

    // Shows the main window and processes events until it is closed, then frees the forms. On
    // Wayland it then ends the process with ExitStatus, leaving Qt as it stands.
    void Run();

    // What the program returns: 0 once the main window was closed, 1 if it was lost.
    int ExitStatus = 0;

    // Frees the forms still alive and the toolkit's application.
    void Finalize();

private:
    void start_qt();
    std::optional<int> factor_to_fit(const TForm& form);
    void restart_qt_at(int factor);
    void adopt(TForm* form);
    void forget_freed_forms();
    void free_forms();

    std::unique_ptr<DesktopApplication> app_;
    std::optional<double> asked_factor_;
    std::vector<QPointer<TForm>> forms_;
};

extern TApplication* const Application;
