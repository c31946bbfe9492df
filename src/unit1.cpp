#include "unit1.h"

#include "surface/random.h"

TForm1* Form1 = nullptr;
bool kreslim = false;

namespace {

// Three draws, blue first, each component 0..254.
TGraphicsColor RandomColor() {
    int blue = Random(255);
    int green = Random(255);
    int red = Random(255);
    return RGBToColor(red, green, blue);
}

}  // namespace

// clang-format off
//                       Caption   Left  Top  Width  Height
TForm1::TForm1() : TForm("Form1",   864, 168,   341,   247) {
    //                            Left  Top  Width  Height  Caption       Tab order
    Button1 = AddButton("Button1", 240,  16,    75,     25, "Pis",        0);
    Image1  = AddImage ("Image1",    8,  16,   220,    220);
    Button2 = AddButton("Button2", 240,  40,    75,     25, "Zmaz",       1);
    Button3 = AddButton("Button3", 240,  64,    75,     25, "Nakresli",   2);
    Button4 = AddButton("Button4", 240,  88,    75,     25, "pyramida",   3);
    Button5 = AddButton("Button5", 240, 112,    75,     25, "Snehuliak",  4);
    Button6 = AddButton("Button6", 240, 136,    75,     25, "Terc",       5);
    Button7 = AddButton("Button7", 240, 160,    75,     25, "Sachovnica", 6);

    OnCreate             = Bind(&TForm1::FormCreate);
    Button1->OnClick     = Bind(&TForm1::Button1Click);
    Button2->OnClick     = Bind(&TForm1::Button2Click);
    Button3->OnClick     = Bind(&TForm1::Button3Click);
    Button4->OnClick     = Bind(&TForm1::Button4Click);
    Button5->OnClick     = Bind(&TForm1::Button5Click);
    Button6->OnClick     = Bind(&TForm1::Button6Click);
    Button7->OnClick     = Bind(&TForm1::Button7Click);
    Image1->OnMouseDown  = Bind(&TForm1::Image1MouseDown);
    Image1->OnMouseMove  = Bind(&TForm1::Image1MouseMove);
    Image1->OnMouseUp    = Bind(&TForm1::Image1MouseUp);
}
// clang-format on

// Whitens the surface; the client area is larger than the image, so all of it.
void TForm1::FormCreate(TObject*) {
    Image1->Canvas().Brush.Color = clWhite;
    Image1->Canvas().FillRect(ClientRect());
}

// "Ahoj" in green at a random place, on the current brush colour.
void TForm1::Button1Click(TObject*) {
    TCanvas& canvas = Image1->Canvas();
    Randomize();
    canvas.Font.Color = clGreen;
    canvas.Font.Name = "Courier New";
    canvas.Font.Size = 30;
    int y = Random(Image1->Height());
    int x = Random(Image1->Width());
    canvas.TextOut(x, y, "Ahoj");
}

// Erases with the same two steps that whiten the surface at start-up.
void TForm1::Button2Click(TObject* Sender) {
    FormCreate(Sender);
}

// A 20 x 30 rectangle at a random place in random colours, which stay in force.
void TForm1::Button3Click(TObject*) {
    TCanvas& canvas = Image1->Canvas();
    Randomize();
    int x = Random(Image1->Width());
    int y = Random(Image1->Height());
    canvas.Brush.Color = RandomColor();
    canvas.Pen.Color = RandomColor();
    canvas.Rectangle(x, y, x + 20, y + 30);
}

// Five rows of rectangles, each 40 pixels wider than the one above, in the current colours.
void TForm1::Button4Click(TObject*) {
    int w = Image1->Width();
    for (int i = 1; i <= 5; ++i) {
        Image1->Canvas().Rectangle(w / 2 - 20 * i, 20 * (i - 1), w / 2 + 20 * i, 20 * i);
    }
}

// Three ellipses 40 pixels high stacked downwards, each 40 pixels wider than the one above.
void TForm1::Button5Click(TObject*) {
    int w = Image1->Width();
    for (int i = 1; i <= 3; ++i) {
        Image1->Canvas().Ellipse(w / 2 - 20 * i, 40 * (i - 1), w / 2 + 20 * i, 40 * i);
    }
}

// Sixteen rings, largest first, in random colours that continue the current sequence.
void TForm1::Button6Click(TObject*) {
    TCanvas& canvas = Image1->Canvas();
    int cx = Image1->Width() / 2;
    int cy = Image1->Height() / 2;
    for (int i = 16; i >= 1; --i) {
        canvas.Brush.Color = RandomColor();
        canvas.Ellipse(cx - 10 * i, cy - 10 * i, cx + 10 * i, cy + 10 * i);
    }
}

// An 8 x 8 board of 20-pixel cells in a black frame; leaves pen and brush black.
void TForm1::Button7Click(TObject*) {
    TCanvas& canvas = Image1->Canvas();
    canvas.Brush.Color = clWhite;
    canvas.Pen.Color = clBlack;
    canvas.Rectangle(20, 20, 180, 180);
    for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
            canvas.Brush.Color = clBlack;
            canvas.FillRect(40 * i - 20, 40 * j - 20, 40 * i, 40 * j);
            canvas.FillRect(40 * i, 40 * j, 40 * i + 20, 40 * j + 20);
        }
    }
}

void TForm1::Image1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    kreslim = true;
    Image1->Canvas().MoveTo(X, Y);
}

void TForm1::Image1MouseMove(TObject*, TShiftState, int X, int Y) {
    if (kreslim) Image1->Canvas().LineTo(X, Y);
}

void TForm1::Image1MouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    kreslim = false;
}
