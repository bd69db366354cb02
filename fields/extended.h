// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <compare>
#include <cstdint>
#include <optional>

// Where the processor has the 80-bit format in hardware (x87 on amd64 and i386) the arithmetic can run on it;
// everywhere else, and wherever KL_PORTABLE_EXTENDED is set, it runs in 64-bit integer code. Both give the
// same bits.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
#define KL_X87_EXTENDED 1
#else
#define KL_X87_EXTENDED 0
#endif

namespace fields {

// A number in the 80-bit extended format: sign, 15-bit biased exponent and a 64-bit significand whose integer
// bit is explicit. Arithmetic rounds to nearest with ties to even and keeps subnormals. Every bit pattern is
// accepted; those the format leaves unsupported (an exponent with a clear integer bit) act as NaN, and an
// operation on them gives the default NaN.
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

    constexpr std::uint16_t SignAndExponent() const { return signAndExponent_; }
    constexpr std::uint64_t Significand() const { return significand_; }

    constexpr bool SignBit() const { return (signAndExponent_ & kSignBit) != 0; }
    constexpr std::uint16_t BiasedExponent() const { return signAndExponent_ & kExponentMask; }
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

namespace detail {

// The operations of Extended in 64-bit integer code.
struct PortableArithmetic {
    static Extended Add(Extended a, Extended b);
    static Extended Subtract(Extended a, Extended b);
    static Extended Multiply(Extended a, Extended b);
    static Extended Divide(Extended a, Extended b);
    static std::partial_ordering Compare(Extended a, Extended b);
    static double ToDouble(Extended value);
    static Extended FromDouble(double value);
    static std::optional<std::int64_t> RoundToInt64(Extended value);
};

#if KL_X87_EXTENDED
// The same operations on the x87 unit, through long double.
struct HardwareArithmetic {
    static Extended Add(Extended a, Extended b);
    static Extended Subtract(Extended a, Extended b);
    static Extended Multiply(Extended a, Extended b);
    static Extended Divide(Extended a, Extended b);
    static std::partial_ordering Compare(Extended a, Extended b);
    static double ToDouble(Extended value);
    static Extended FromDouble(double value);
    static std::optional<std::int64_t> RoundToInt64(Extended value);
};
#endif

#if KL_X87_EXTENDED && !defined(KL_PORTABLE_EXTENDED)
using Arithmetic = HardwareArithmetic;
#else
using Arithmetic = PortableArithmetic;
#endif

} // namespace detail

} // namespace fields
