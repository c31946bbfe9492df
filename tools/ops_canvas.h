#pragma once

#include "canvas.h"
#include "ops_script.h"

// Runs one operation of a script on the canvas.
void run_op(const ScriptOp& op, TCanvas& canvas);
