/*
 * Creates Form1 before Run, then returns ExitStatus as the exit code.
 */
#include "unit1.h"
#include "widgets/application.h"

int main() {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return Application->ExitStatus;
}
