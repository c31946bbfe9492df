#pragma once

#include "ops_script.h"
#include "surface/canvas.h"

// Runs one operation of a script on the canvas.
void run_op(const ScriptOp& op, TCanvas& canvas);
