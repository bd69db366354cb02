// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <compare>
#include <cstdint>
#include <optional>

namespace fields {

// A number in the 80-bit extended format: sign, 15-bit biased exponent and a 64-bit significand whose integer
// bit is explicit. Arithmetic rounds to nearest with ties to even and keeps subnormals. Every bit pattern is
// accepted; those the format leaves unsupported (an exponent with a clear integer bit) act as NaN, and an
// operation on them gives the default NaN. The arithmetic is 64-bit integer code, so that every processor
// gives the same bits.
class Extended {
public:
    static constexpr int kSignificandBits = 64;
    static constexpr std::uint16_t kExponentBias = 16383;
    static constexpr std::uint16_t kExponentMask = 0x7FFF;
    static constexpr std::uint16_t kSignBit = 0x8000;
    static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

    constexpr Extended() = default; // +0

    static constexpr Extended FromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
        Extended value;
        value.signAndExponent_ = signAndExponent;
        value.significand_ = significand;
        return value;
    }
    // Exact: every double, subnormals included, has an extended value; a signalling NaN is made quiet.
    static Extended FromDouble(double value);
    // The value nearest to (high + low / 2^64) × 2^exponent, high with its top bit set: ties to even,
    // subnormal below the normal range, infinite above it. Of low only matters whether it is zero and whether
    // it lies below, at or above a half.
    static Extended Nearest(bool negative, std::int64_t exponent, std::uint64_t high, std::uint64_t low);

    constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    constexpr bool SignBit() const { return (signAndExponent_ & kSignBit) != 0; }
    constexpr std::uint16_t BiasedExponent() const { return signAndExponent_ & kExponentMask; }
    // The place of the significand's last bit: a finite value is Significand() × 2^UnitExponent(). A
    // subnormal has the scale of the lowest normal exponent.
    constexpr std::int64_t UnitExponent() const {
        const std::int64_t biased = BiasedExponent() == 0 ? 1 : BiasedExponent();
        return biased - kExponentBias - (kSignificandBits - 1);
    }
    constexpr bool IsZero() const { return significand_ == 0 && BiasedExponent() == 0; }
    constexpr bool IsInfinity() const {
        return BiasedExponent() == kExponentMask && significand_ == kIntegerBit;
    }
    // NaN, or a pattern the format does not support.
    constexpr bool IsNan() const {
        const std::uint16_t exponent = BiasedExponent();
        if (exponent == kExponentMask) {
            return significand_ != kIntegerBit;
        }
        return exponent != 0 && (significand_ & kIntegerBit) == 0;
    }

    // The sign flipped, and nothing else, as the hardware does even for NaN.
    constexpr Extended operator-() const { return FromBits(signAndExponent_ ^ kSignBit, significand_); }
    constexpr Extended Abs() const { return FromBits(signAndExponent_ & kExponentMask, significand_); }

    // Rounded to nearest, ties to even, into a double; beyond its range it is infinite.
    double ToDouble() const;
    // The nearest whole number, ties to even; empty for NaN, the infinities and where it does not fit.
    std::optional<std::int64_t> RoundToInt64() const;

    friend Extended operator+(Extended a, Extended b);
    friend Extended operator-(Extended a, Extended b);
    friend Extended operator*(Extended a, Extended b);
    friend Extended operator/(Extended a, Extended b);
    // Unordered with NaN; both zeros are equal.
    friend std::partial_ordering operator<=>(Extended a, Extended b);
    friend bool operator==(Extended a, Extended b) { return std::is_eq(a <=> b); }

private:
    std::uint16_t signAndExponent_ = 0;
    std::uint64_t significand_ = 0;
};

} // namespace fields
