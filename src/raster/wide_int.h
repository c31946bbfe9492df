#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

// 128-bit integers, for products of products of 32-bit coordinates, and division on them. Made of
// two 64-bit halves because 32-bit targets have no 128-bit type, and every target must give the
// same pixels. They wrap modulo 2^128 as unsigned integers do; division truncates like C++'s.
namespace raster {

template <bool Signed>
class Wide;
constexpr void divide_magnitudes(Wide<false> a, Wide<false> b, Wide<false>& q, Wide<false>& r);

template <bool Signed>
class Wide {
public:
    constexpr Wide() = default;
    template <std::integral T>
    constexpr Wide(T v)  // as implicit as the built-in integers' own widening
        : high_(sign_fill(v)), low_(static_cast<uint64_t>(v)) {}
    template <bool S>
    explicit constexpr Wide(Wide<S> v) : high_(v.high_), low_(v.low_) {}
    static constexpr Wide from_halves(uint64_t high, uint64_t low) {
        Wide w;
        w.high_ = high;
        w.low_ = low;
        return w;
    }

    // The low bits, as a cast of a wider built-in integer gives them.
    template <std::integral T>
    explicit constexpr operator T() const {
        return static_cast<T>(low_);
    }
    // Whether the number is not zero, as for a built-in integer: the high half counts too.
    explicit constexpr operator bool() const { return (high_ | low_) != 0; }
    constexpr uint64_t high() const { return high_; }
    constexpr uint64_t low() const { return low_; }
    constexpr bool negative() const { return Signed && (high_ >> 63) != 0; }

    friend constexpr Wide operator+(Wide a, Wide b) {
        const uint64_t low = a.low_ + b.low_;
        return from_halves(a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low);
    }
    friend constexpr Wide operator-(Wide a, Wide b) {
        return from_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
    }
    constexpr Wide operator-() const { return Wide{} - *this; }
    friend constexpr Wide operator*(Wide a, Wide b) {
        const Wide<false> low = multiply(a.low_, b.low_);
        return from_halves(low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_);
    }
    friend constexpr Wide operator/(Wide a, Wide b) { return divide(a, b).quotient; }
    friend constexpr Wide operator%(Wide a, Wide b) { return divide(a, b).remainder; }
    constexpr Wide& operator+=(Wide b) { return *this = *this + b; }
    constexpr Wide& operator-=(Wide b) { return *this = *this - b; }
    constexpr Wide& operator++() { return *this += 1; }
    constexpr Wide& operator--() { return *this -= 1; }

    friend constexpr bool operator==(Wide a, Wide b) = default;
    friend constexpr std::strong_ordering operator<=>(Wide a, Wide b) {
        if (a.high_ != b.high_) {
            if constexpr (Signed) {
                return static_cast<int64_t>(a.high_) <=> static_cast<int64_t>(b.high_);
            } else {
                return a.high_ <=> b.high_;
            }
        }
        return a.low_ <=> b.low_;
    }

    // The whole product of two 64-bit numbers, from four products of 32-bit halves.
    static constexpr Wide<false> multiply(uint64_t a, uint64_t b) {
        const uint64_t a1 = a >> 32, a0 = a & 0xffff'ffff, b1 = b >> 32, b0 = b & 0xffff'ffff;
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        // The middle column's carries: at most 3 * (2^32 - 1), far below 2^64.
        const uint64_t middle = (p00 >> 32) + (p01 & 0xffff'ffff) + (p10 & 0xffff'ffff);
        return Wide<false>::from_halves(p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                                        (middle << 32) | (p00 & 0xffff'ffff));
    }

private:
    template <bool>
    friend class Wide;

    template <std::integral T>
    static constexpr uint64_t sign_fill(T v) {
        if constexpr (std::is_signed_v<T>) {
            return v < 0 ? ~uint64_t{0} : 0;
        } else {
            return 0;
        }
    }

    struct Division {
        Wide quotient, remainder;
    };

    static constexpr Division divide(Wide a, Wide b) {
        const bool a_negative = a.negative(), b_negative = b.negative();
        Wide<false> q, r;
        divide_magnitudes(Wide<false>(a_negative ? -a : a), Wide<false>(b_negative ? -b : b), q, r);
        return {a_negative != b_negative ? -Wide(q) : Wide(q), a_negative ? -Wide(r) : Wide(r)};
    }

    uint64_t high_ = 0;
    uint64_t low_ = 0;
};

using Int128 = Wide<true>;
using UInt128 = Wide<false>;

namespace detail {

// (high * 2^64 + low) / d for high < d, the quotient fitting 64 bits: long division in 32-bit
// digits of the divisor shifted to its top bit (Knuth's algorithm D, as in Hacker's Delight's
// divlu), each quotient digit guessed from the top digits and corrected.
constexpr uint64_t divide_64(uint64_t high, uint64_t low, uint64_t d, uint64_t& rest) {
    constexpr uint64_t base = uint64_t{1} << 32;
    const int shift = std::countl_zero(d);
    d <<= shift;
    const uint64_t d1 = d >> 32, d0 = d & 0xffff'ffff;
    const uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const uint64_t bottom = low << shift;
    const uint64_t n1 = bottom >> 32, n0 = bottom & 0xffff'ffff;
    auto digit = [&](uint64_t upper, uint64_t next) {
        uint64_t q = upper / d1;
        uint64_t r = upper - q * d1;
        while (q >= base || q * d0 > r * base + next) {
            --q;
            r += d1;
            if (r >= base) break;
        }
        return q;
    };
    const uint64_t q1 = digit(top, n1);
    const uint64_t middle = top * base + n1 - q1 * d;
    const uint64_t q0 = digit(middle, n0);
    rest = (middle * base + n0 - q0 * d) >> shift;
    return q1 * base + q0;
}

}  // namespace detail

constexpr void divide_magnitudes(UInt128 a, UInt128 b, UInt128& q, UInt128& r) {
    uint64_t rest = 0;
    if (b.high() == 0) {
        // Two steps of 128 by 64 bits: the high half, then what it leaves with the low one.
        const uint64_t q0 = detail::divide_64(a.high() % b.low(), a.low(), b.low(), rest);
        q = UInt128::from_halves(a.high() / b.low(), q0);
        r = rest;
        return;
    }
    // A divisor of more than 64 bits leaves a quotient of at most 64: dividing half the dividend
    // by the divisor's top 64 bits gives the quotient or one more, once shifted back; correct it.
    const int shift = std::countl_zero(b.high());
    const uint64_t top = shift == 0 ? b.high() : (b.high() << shift) | (b.low() >> (64 - shift));
    const uint64_t guess =
        detail::divide_64(a.high() >> 1, (a.high() << 63) | (a.low() >> 1), top, rest);
    uint64_t quotient = guess >> (63 - shift);
    if (quotient != 0) --quotient;
    r = a - UInt128(quotient) * b;
    if (r >= b) {
        ++quotient;
        r -= b;
    }
    q = quotient;
}

// floor(a / b) for b > 0.
constexpr Int128 floor_div(Int128 a, Int128 b) {
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

// Whether a + b leaves the range of Int128, as __builtin_add_overflow tells for built-in types.
constexpr bool add_overflows(Int128 a, Int128 b, Int128& sum) {
    sum = a + b;
    return a.negative() == b.negative() && sum.negative() != a.negative();
}

}  // namespace raster
