#include "ops_canvas.h"

void run_op(const ScriptOp& op, TCanvas& canvas) {
    const auto& a = op.args;
    switch (op.kind) {
        case ScriptOp::Pen:
            canvas.Pen.Color = TGraphicsColor(a[0]);
            break;
        case ScriptOp::Brush:
            canvas.Brush.Color = TGraphicsColor(a[0]);
            break;
        case ScriptOp::FillRect:
            canvas.FillRect(a[0], a[1], a[2], a[3]);
            break;
        case ScriptOp::Rectangle:
            canvas.Rectangle(a[0], a[1], a[2], a[3]);
            break;
        case ScriptOp::Ellipse:
            canvas.Ellipse(a[0], a[1], a[2], a[3]);
            break;
        case ScriptOp::MoveTo:
            canvas.MoveTo(a[0], a[1]);
            break;
        case ScriptOp::LineTo:
            canvas.LineTo(a[0], a[1]);
            break;
    }
}
