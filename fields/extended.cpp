// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"

#include <bit>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace fields {

namespace {

constexpr std::uint64_t kHalfWord = std::uint64_t{1} << 63;
constexpr std::int64_t kMaxBiasedExponent = Extended::kExponentMask;

// What the hardware gives for an invalid operation: a negative quiet NaN with only the top two bits set.
constexpr Extended kDefaultNan = Extended::FromBits(0xFFFF, 0xC000000000000000);

enum class Kind { Zero, Finite, Infinity, Nan };

// A value taken apart: significand × 2^exponent, with the integer bit of a finite significand set.
struct Unpacked {
    Kind kind = Kind::Zero;
    bool negative = false;
    std::int64_t exponent = 0;
    std::uint64_t significand = 0;
};

Unpacked Unpack(Extended value) {
    Unpacked result;
    result.negative = value.SignBit();
    const std::uint64_t significand = value.Significand();
    if (value.IsNan()) {
        result.kind = Kind::Nan;
    } else if (value.IsInfinity()) {
        result.kind = Kind::Infinity;
    } else if (significand == 0) {
        result.kind = Kind::Zero;
    } else {
        result.kind = Kind::Finite;
        // A pseudo-denormal, a subnormal whose integer bit is set, is normalised like any other.
        const int shift = std::countl_zero(significand);
        result.significand = significand << shift;
        result.exponent = value.UnitExponent() - shift;
    }
    return result;
}

Extended Pack(bool negative, std::int64_t biased, std::uint64_t significand) {
    const auto sign = static_cast<std::uint16_t>(negative ? Extended::kSignBit : 0);
    return Extended::FromBits(static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(biased)),
                              significand);
}

Extended Zero(bool negative) {
    return Pack(negative, 0, 0);
}

Extended Infinity(bool negative) {
    return Pack(negative, kMaxBiasedExponent, Extended::kIntegerBit);
}

// A pattern the format does not support: an exponent with a clear integer bit.
bool IsUnsupported(Extended value) {
    return value.BiasedExponent() != 0 && (value.Significand() & Extended::kIntegerBit) == 0;
}

// The result of an operation with a NaN among its operands, chosen as the hardware does: the default NaN for
// an unsupported pattern; otherwise a quiet NaN before a signalling one, then the larger significand; made
// quiet.
Extended PropagateNan(Extended a, Extended b) {
    if (IsUnsupported(a) || IsUnsupported(b)) {
        return kDefaultNan;
    }
    constexpr std::uint64_t kQuietBit = kHalfWord >> 1;
    const auto quiet = [](Extended nan) {
        return Extended::FromBits(nan.SignAndExponent(), nan.Significand() | kQuietBit);
    };
    if (!a.IsNan()) {
        return quiet(b);
    }
    if (!b.IsNan()) {
        return quiet(a);
    }
    const bool aQuiet = (a.Significand() & kQuietBit) != 0;
    const bool bQuiet = (b.Significand() & kQuietBit) != 0;
    if (aQuiet != bQuiet) {
        return aQuiet ? a : b;
    }
    if (a.Significand() != b.Significand()) {
        return quiet(b.Significand() > a.Significand() ? b : a);
    }
    return quiet(a.SignBit() ? b : a);
}

// significand × 2^-shift, shift at least 1, rounded to a whole number: nearest, ties to even. sticky stands
// for non-zero bits below the significand.
std::uint64_t ShiftRightRounded(std::uint64_t significand, std::int64_t shift, bool sticky) {
    const std::uint64_t stickyBit = sticky ? 1 : 0;
    std::uint64_t kept = 0;
    std::uint64_t rest = 1; // far below: less than a half, as the significand is not zero
    if (shift < 64) {
        kept = significand >> shift;
        rest = (significand << (64 - shift)) | stickyBit;
    } else if (shift == 64) {
        rest = significand | stickyBit;
    }
    if (rest > kHalfWord || (rest == kHalfWord && (kept & 1) != 0)) {
        ++kept;
    }
    return kept;
}

// significand × 2^-shift as a high and a low word, the bits below the low word folded into its last bit.
std::pair<std::uint64_t, std::uint64_t> ShiftRightSticky(std::uint64_t significand, std::int64_t shift) {
    if (shift == 0) {
        return {significand, 0};
    }
    if (shift < 64) {
        return {significand >> shift, significand << (64 - shift)};
    }
    if (shift == 64) {
        return {0, significand};
    }
    if (shift < 128) {
        const std::uint64_t lost = significand << (128 - shift);
        return {0, (significand >> (shift - 64)) | (lost != 0 ? 1 : 0)};
    }
    return {0, 1};
}

Extended AddMagnitudes(Unpacked a, Unpacked b, bool subtract) {
    // a is the larger magnitude.
    if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
        std::swap(a, b);
    }
    const auto [bHigh, bLow] = ShiftRightSticky(b.significand, a.exponent - b.exponent);
    std::int64_t exponent = a.exponent;
    if (!subtract) {
        std::uint64_t high = a.significand + bHigh;
        std::uint64_t low = bLow;
        if (high < a.significand) {
            // Carried out of the top: one bit down, the lost bit kept as sticky.
            low = (low >> 1) | (high << 63) | (low & 1);
            high = (high >> 1) | Extended::kIntegerBit;
            ++exponent;
        }
        return Extended::Nearest(a.negative, exponent, high, low);
    }
    std::uint64_t low = 0 - bLow;
    std::uint64_t high = a.significand - bHigh - (bLow != 0 ? 1 : 0);
    if (high == 0 && low == 0) {
        return Zero(false); // an exact zero difference is +0 when rounding to nearest
    }
    const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
    if (shift >= 64) {
        high = low << (shift - 64);
        low = 0;
    } else if (shift > 0) {
        high = (high << shift) | (low >> (64 - shift));
        low <<= shift;
    }
    return Extended::Nearest(a.negative, exponent - shift, high, low);
}

Extended AddSigned(Extended a, Extended b, bool negateB) {
    if (a.IsNan() || b.IsNan()) {
        return PropagateNan(a, b);
    }
    Unpacked x = Unpack(a);
    Unpacked y = Unpack(b);
    y.negative = y.negative != negateB;
    if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
        if (x.kind == Kind::Infinity && y.kind == Kind::Infinity && x.negative != y.negative) {
            return kDefaultNan;
        }
        return Infinity(x.kind == Kind::Infinity ? x.negative : y.negative);
    }
    if (x.kind == Kind::Zero && y.kind == Kind::Zero) {
        return Zero(x.negative && y.negative);
    }
    if (y.kind == Kind::Zero) {
        return Extended::Nearest(x.negative, x.exponent, x.significand, 0);
    }
    if (x.kind == Kind::Zero) {
        return Extended::Nearest(y.negative, y.exponent, y.significand, 0);
    }
    return AddMagnitudes(x, y, x.negative != y.negative);
}

// The 128-bit product of two 64-bit words, from 32-bit halves.
std::pair<std::uint64_t, std::uint64_t> MultiplyWide(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t aLow = a & 0xFFFFFFFF;
    const std::uint64_t aHigh = a >> 32;
    const std::uint64_t bLow = b & 0xFFFFFFFF;
    const std::uint64_t bHigh = b >> 32;
    const std::uint64_t lowLow = aLow * bLow;
    const std::uint64_t lowHigh = aLow * bHigh;
    const std::uint64_t highLow = aHigh * bLow;
    const std::uint64_t highHigh = aHigh * bHigh;
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
    const std::uint64_t low = (middle << 32) | (lowLow & 0xFFFFFFFF);
    const std::uint64_t high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
    return {high, low};
}

} // namespace

Extended Extended::Nearest(bool negative, std::int64_t exponent, std::uint64_t high, std::uint64_t low) {
    std::int64_t biased = exponent + 63 + kExponentBias;
    if (biased >= 1) {
        if (low > kHalfWord || (low == kHalfWord && (high & 1) != 0)) {
            ++high;
            if (high == 0) {
                high = Extended::kIntegerBit;
                ++biased;
            }
        }
        if (biased >= kMaxBiasedExponent) {
            return Infinity(negative);
        }
        return Pack(negative, biased, high);
    }

    // Shifted down to the subnormal scale; what falls off and low decide the rounding.
    const std::uint64_t kept = ShiftRightRounded(high, 1 - biased, low != 0);
    // Rounding up into the integer bit makes the smallest normal value.
    return Pack(negative, (kept & Extended::kIntegerBit) != 0 ? 1 : 0, kept);
}

Extended operator+(Extended a, Extended b) {
    return AddSigned(a, b, false);
}

Extended operator-(Extended a, Extended b) {
    return AddSigned(a, b, true);
}

Extended operator*(Extended a, Extended b) {
    if (a.IsNan() || b.IsNan()) {
        return PropagateNan(a, b);
    }
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    const bool negative = x.negative != y.negative;
    if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
        if (x.kind == Kind::Zero || y.kind == Kind::Zero) {
            return kDefaultNan;
        }
        return Infinity(negative);
    }
    if (x.kind == Kind::Zero || y.kind == Kind::Zero) {
        return Zero(negative);
    }
    auto [high, low] = MultiplyWide(x.significand, y.significand);
    std::int64_t exponent = x.exponent + y.exponent + 64;
    if ((high & Extended::kIntegerBit) == 0) {
        high = (high << 1) | (low >> 63);
        low <<= 1;
        --exponent;
    }
    return Extended::Nearest(negative, exponent, high, low);
}

Extended operator/(Extended a, Extended b) {
    if (a.IsNan() || b.IsNan()) {
        return PropagateNan(a, b);
    }
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    const bool negative = x.negative != y.negative;
    if ((x.kind == Kind::Infinity && y.kind == Kind::Infinity) ||
        (x.kind == Kind::Zero && y.kind == Kind::Zero)) {
        return kDefaultNan;
    }
    if (x.kind == Kind::Infinity || y.kind == Kind::Zero) {
        return Infinity(negative);
    }
    if (x.kind == Kind::Zero || y.kind == Kind::Infinity) {
        return Zero(negative);
    }
    // Long division, one quotient bit a step, until the quotient has 64 bits; then one more bit and whether
    // anything remains decide the rounding. The remainder stays below the divisor, so doubling it can carry
    // out of the word only by one bit.
    const std::uint64_t divisor = y.significand;
    std::uint64_t remainder = x.significand;
    std::uint64_t quotient = 0;
    if (remainder >= divisor) {
        quotient = 1;
        remainder -= divisor;
    }
    int steps = 0;
    const auto nextBit = [&]() {
        const bool carry = (remainder & kHalfWord) != 0;
        remainder <<= 1;
        if (carry || remainder >= divisor) {
            remainder -= divisor;
            return std::uint64_t{1};
        }
        return std::uint64_t{0};
    };
    while ((quotient & Extended::kIntegerBit) == 0) {
        quotient = (quotient << 1) | nextBit();
        ++steps;
    }
    const std::uint64_t roundBit = nextBit();
    const std::uint64_t low = (roundBit << 63) | (remainder != 0 ? 1 : 0);
    return Extended::Nearest(negative, x.exponent - y.exponent - steps, quotient, low);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
    if (a.IsNan() || b.IsNan()) {
        return std::partial_ordering::unordered;
    }
    const Unpacked x = Unpack(a);
    const Unpacked y = Unpack(b);
    if (x.kind == Kind::Zero && y.kind == Kind::Zero) {
        return std::partial_ordering::equivalent;
    }
    // Magnitudes first: zero below every finite value, infinity above.
    const auto rank = [](const Unpacked& value) {
        return value.kind == Kind::Zero ? 0 : value.kind == Kind::Finite ? 1 : 2;
    };
    const auto magnitude = [&]() -> std::partial_ordering {
        if (rank(x) != rank(y)) {
            return rank(x) <=> rank(y);
        }
        if (x.exponent != y.exponent) {
            return x.exponent <=> y.exponent;
        }
        return x.significand <=> y.significand;
    };
    const bool xNegative = x.kind != Kind::Zero && x.negative;
    const bool yNegative = y.kind != Kind::Zero && y.negative;
    if (xNegative != yNegative) {
        return xNegative ? std::partial_ordering::less : std::partial_ordering::greater;
    }
    const std::partial_ordering order = magnitude();
    if (!xNegative || std::is_eq(order)) {
        return order;
    }
    // Between two negative numbers the larger magnitude is the smaller number.
    return std::is_lt(order) ? std::partial_ordering::greater : std::partial_ordering::less;
}

double Extended::ToDouble() const {
    constexpr int kDroppedBits = 64 - 53;
    const std::uint64_t sign = SignBit() ? kHalfWord : 0;
    std::uint64_t bits = 0;
    if (IsNan()) {
        if (IsUnsupported(*this)) {
            bits = 0xFFF8000000000000; // the double's default NaN
        } else {
            // The payload's top bits, made quiet.
            bits = sign | 0x7FF8000000000000 | ((Significand() >> kDroppedBits) & 0x000FFFFFFFFFFFFF);
        }
    } else if (IsInfinity()) {
        bits = sign | 0x7FF0000000000000;
    } else if (!IsZero()) {
        const Unpacked x = Unpack(*this);
        const std::int64_t biased = x.exponent + 63 + 1023; // of the leading bit, in the double's bias
        if (biased >= 2047) {
            bits = sign | 0x7FF0000000000000;
        } else {
            // Normal: 53 bits stay. Subnormal: fewer, on the scale of 2^-1074.
            const std::int64_t shift = biased >= 1 ? kDroppedBits : kDroppedBits + 1 - biased;
            const std::uint64_t kept = ShiftRightRounded(x.significand, shift, false);
            // Adding the exponent below the integer bit lets a carry of the rounding, and the integer bit of
            // a normal value, raise it: up to infinity, or from subnormal to normal.
            const std::uint64_t exponentField = biased >= 1 ? static_cast<std::uint64_t>(biased - 1) : 0;
            bits = sign | ((exponentField << 52) + kept);
        }
    } else {
        bits = sign;
    }
    return std::bit_cast<double>(bits);
}

Extended Extended::FromDouble(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits & kHalfWord) != 0;
    const auto biased = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFF;
    if (biased == 0x7FF) {
        if (fraction == 0) {
            return Infinity(negative);
        }
        return Pack(negative, kMaxBiasedExponent, 0xC000000000000000 | (fraction << 11));
    }
    if (biased == 0) {
        if (fraction == 0) {
            return Zero(negative);
        }
        return Extended::Nearest(negative, -1074 - std::countl_zero(fraction),
                                 fraction << std::countl_zero(fraction), 0);
    }
    return Pack(negative, biased - 1023 + kExponentBias, Extended::kIntegerBit | (fraction << 11));
}

std::optional<std::int64_t> Extended::RoundToInt64() const {
    if (IsNan() || IsInfinity()) {
        return std::nullopt;
    }
    if (IsZero()) {
        return 0;
    }
    const Unpacked x = Unpack(*this);
    if (x.exponent >= 0) {
        // At least 2^63: only -2^63 itself fits.
        if (x.exponent == 0 && x.significand == Extended::kIntegerBit && x.negative) {
            return std::numeric_limits<std::int64_t>::min();
        }
        return std::nullopt;
    }
    // At most 2^63 after rounding, as the exponent is negative: no wrap.
    const std::uint64_t whole = ShiftRightRounded(x.significand, -x.exponent, false);
    if (x.negative) {
        if (whole > kHalfWord) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(0 - whole);
    }
    if (whole >= kHalfWord) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

} // namespace fields
