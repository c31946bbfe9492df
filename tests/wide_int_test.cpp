#include "raster/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace raster {
namespace {

constexpr uint64_t all_ones = std::numeric_limits<uint64_t>::max();

std::string text(UInt128 v) {
    return std::to_string(v.high()) + ":" + std::to_string(v.low());
}

// Division one bit at a time, with nothing but addition, subtraction and comparison: slow, but
// sharing none of the digit guessing it checks.
void divide_bit_by_bit(UInt128 a, UInt128 b, UInt128& q, UInt128& r) {
    q = 0;
    r = 0;
    for (int bit = 127; bit >= 0; --bit) {
        const uint64_t half = bit >= 64 ? a.high() : a.low();
        const bool carry = (r.high() >> 63) != 0;
        r = r + r + UInt128((half >> (bit % 64)) & 1);
        q = q + q;
        // A carry out of the top means the doubled remainder exceeds any divisor.
        if (carry || r >= b) {
            r -= b;
            ++q;
        }
    }
}

TEST(WideInt, ProductsOfTheLargestHalves) {
    struct Case {
        uint64_t a, b, high, low;
    };
    const Case cases[] = {
        {all_ones, all_ones, all_ones - 1, 1},
        {uint64_t{1} << 32, uint64_t{1} << 32, 1, 0},
        {0xffff'ffff, 0xffff'ffff, 0, 0xffff'fffe'0000'0001},
        {all_ones, 2, 1, all_ones - 1},
        {0x8000'0000'0000'0001, 0x8000'0000'0000'0001, 0x4000'0000'0000'0001, 1},
        {0, all_ones, 0, 0},
    };
    for (const Case& c : cases) {
        const UInt128 want = UInt128::from_halves(c.high, c.low);
        EXPECT_EQ(UInt128::multiply(c.a, c.b), want) << c.a << " * " << c.b;
        EXPECT_EQ(UInt128(c.a) * UInt128(c.b), want) << c.a << " * " << c.b;
    }
    // Signed products wrap as two's complement: -1 * -1 and (-2^63) * (-2^63).
    EXPECT_EQ(Int128(-1) * Int128(-1), Int128(1));
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(Int128(lowest) * Int128(lowest), Int128::from_halves(uint64_t{1} << 62, 0));
}

// Every path of the division: divisors of one 64-bit half with a high half of the dividend
// below and above them, and divisors of two halves at every shift, against bit-by-bit division.
TEST(WideInt, DivisionMatchesBitByBit) {
    std::mt19937_64 rng(128);
    // A number of exactly that many bits: the top one set, the rest random.
    auto of_bits = [&](int bits) {
        if (bits <= 64) {
            return UInt128::from_halves(0, (rng() >> (64 - bits)) | (uint64_t{1} << (bits - 1)));
        }
        return UInt128::from_halves((rng() >> (128 - bits)) | (uint64_t{1} << (bits - 65)), rng());
    };
    int failures = 0;
    for (int divisor_bits = 1; divisor_bits <= 128 && failures < 10; ++divisor_bits) {
        for (int dividend_bits = 1; dividend_bits <= 128; dividend_bits += 3) {
            for (int i = 0; i < 8; ++i) {
                const UInt128 a = of_bits(dividend_bits), b = of_bits(divisor_bits);
                UInt128 q, r;
                divide_bit_by_bit(a, b, q, r);
                if (a / b == q && a % b == r && q * b + r == a) continue;
                ADD_FAILURE() << text(a) << " / " << text(b) << ": got " << text(a / b) << " rest "
                              << text(a % b) << ", bit by bit " << text(q) << " rest " << text(r);
                ++failures;
            }
        }
    }
}

TEST(WideInt, SignedDivisionTruncatesAndFloorDivFloors) {
    struct Case {
        Int128 a, b, quotient, remainder, floor;
    };
    const Int128 big = Int128(1) * (int64_t{1} << 50) * (int64_t{1} << 50);  // 2^100
    const Case cases[] = {
        {7, 2, 3, 1, 3},
        {-7, 2, -3, -1, -4},
        {7, -2, -3, 1, -4},
        {-7, -2, 3, -1, 3},
        {-8, 2, -4, 0, -4},
        {-big - 1, int64_t{1} << 40, -(Int128(1) * (int64_t{1} << 60)), -1,
         -(Int128(1) * (int64_t{1} << 60)) - 1},
        {big * 3 + 5, big, 3, 5, 3},
    };
    for (const Case& c : cases) {
        const std::string what = text(UInt128(c.a)) + " / " + text(UInt128(c.b));
        EXPECT_EQ(c.a / c.b, c.quotient) << what;
        EXPECT_EQ(c.a % c.b, c.remainder) << what;
        if (c.b > 0) {
            EXPECT_EQ(floor_div(c.a, c.b), c.floor) << what;
        }
    }
}

TEST(WideInt, OrderConversionAndOverflow) {
    const Int128 largest = Int128::from_halves(all_ones >> 1, all_ones);
    const Int128 smallest = Int128::from_halves(uint64_t{1} << 63, 0);
    EXPECT_LT(Int128(-1), Int128(0));
    EXPECT_LT(smallest, Int128(std::numeric_limits<int64_t>::min()));
    EXPECT_GT(UInt128(Int128(-1)), UInt128(all_ones));
    EXPECT_EQ(static_cast<int64_t>(Int128(-5) * 3), -15);
    EXPECT_EQ(static_cast<uint64_t>(UInt128(all_ones) + 2), 1u);

    // Truth is the whole number's, not the low half's: 2^64 and -2^64 are not zero.
    const UInt128 two_to_64 = UInt128::from_halves(1, 0);
    EXPECT_TRUE(static_cast<bool>(two_to_64));
    EXPECT_TRUE(static_cast<bool>(-Int128(two_to_64)));
    EXPECT_TRUE(static_cast<bool>(Int128(1)));
    EXPECT_FALSE(static_cast<bool>(two_to_64 - two_to_64));
    EXPECT_FALSE(!two_to_64);

    Int128 sum;
    EXPECT_TRUE(add_overflows(largest, 1, sum));
    EXPECT_TRUE(add_overflows(smallest, -1, sum));
    EXPECT_FALSE(add_overflows(largest, -1, sum));
    EXPECT_FALSE(add_overflows(smallest, largest, sum));
    EXPECT_EQ(sum, Int128(-1));
}

}  // namespace
}  // namespace raster
