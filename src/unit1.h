/*
 * Button clicks and mouse drags draw on one canvas, Image1's, whose pen, brush and font settings
 * carry over from one handler to the next.
 */
#pragma once

#include "widgets/form.h"

class TForm1 : public TForm {
public:
    TForm1();

    // The controls are Qt children of the form, which deletes them with itself.
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;
    TButton* Button4;
    TButton* Button5;
    TButton* Button6;
    TButton* Button7;
    TImage* Image1;

    // Button2Click runs this too; it leaves the brush white but the pen unchanged.
    void FormCreate(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
    void Button4Click(TObject* Sender);
    void Button5Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
};

extern TForm1* Form1;

// True while a freehand stroke is being drawn.
extern bool kreslim;
