#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Runs a fuzzer input (see input_format.h) on a raster::Raster and checks every drawing
// operation: the work it counts stays within what the visible surface allows, it changes no
// pixel outside the box it returns, it draws only in its own colours, and its pixels follow
// the figure's shape wherever the figure lies, so that clipping and 32-bit extremes are
// handled like any other coordinates.
namespace raster_fuzz {

struct Outcome {
    uint64_t state_changes = 0;  // pen, brush and moveto
    uint64_t drawings = 0;       // fillrect, rectangle, ellipse and lineto, each one checked
    std::string finding;         // the first broken property, empty when there is none
};

Outcome run_and_check(const uint8_t* data, size_t size);

}  // namespace raster_fuzz
