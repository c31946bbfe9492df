#pragma once

// 128-bit integers, for products of products of 32-bit coordinates, and division on them.
namespace raster {

__extension__ using Int128 = __int128;
__extension__ using UInt128 = unsigned __int128;

// floor(a / b) for b > 0.
constexpr Int128 floor_div(Int128 a, Int128 b) {
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

}  // namespace raster
