// The program as its entry point starts it, quitting once the drawing area's first frame is on
// the screen.
#include "first_frame.h"
#include "unit1.h"
#include "widgets/application.h"

int main() {
    Application->Initialize();
    Application->CreateForm(Form1);
    new QuitAfterFirstFrame(Form1->Image1);
    Application->Run();
    return 0;
}
