/*
 * Carries out one parsed script operation as a colour change or a drawing call on the canvas. It
 * keeps no state of its own: colours are set on the canvas, so a script's operations must be run
 * in order.
 */
#include "ops_canvas.h"

void run_op(const ScriptOp& op, TCanvas& canvas) {
    const auto& a = op.args;
    switch (op.kind) {
        case OpKind::Pen:
            canvas.Pen.Color = TGraphicsColor(a[0]);
            break;
        case OpKind::Brush:
            canvas.Brush.Color = TGraphicsColor(a[0]);
            break;
        case OpKind::FillRect:
            canvas.FillRect(a[0], a[1], a[2], a[3]);
            break;
        case OpKind::Rectangle:
            canvas.Rectangle(a[0], a[1], a[2], a[3]);
            break;
        case OpKind::Ellipse:
            canvas.Ellipse(a[0], a[1], a[2], a[3]);
            break;
        case OpKind::MoveTo:
            canvas.MoveTo(a[0], a[1]);
            break;
        case OpKind::LineTo:
            canvas.LineTo(a[0], a[1]);
            break;
    }
}
