#pragma once

#include <QPointer>
#include <memory>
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
    // alive is the main window.
    template <class T>
    void CreateForm(T*& Reference) {
        auto* form = new T();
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
    void adopt(TForm* form);
    void forget_freed_forms();
    void free_forms();

    std::unique_ptr<DesktopApplication> app_;
    std::vector<QPointer<TForm>> forms_;
};

extern TApplication* const Application;
