#include "application.h"
#include "unit1.h"

int main() {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return Application->ExitStatus;
}
