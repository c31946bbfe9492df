#pragma once

#include <cstdint>

// A colour as 0x00BBGGRR: red in the low byte.
using TGraphicsColor = uint32_t;

constexpr TGraphicsColor RGBToColor(uint8_t R, uint8_t G, uint8_t B) {
    return TGraphicsColor(R) | TGraphicsColor(G) << 8 | TGraphicsColor(B) << 16;
}

constexpr TGraphicsColor clBlack = 0x000000;
constexpr TGraphicsColor clWhite = 0xFFFFFF;
constexpr TGraphicsColor clGreen = 0x008000;
