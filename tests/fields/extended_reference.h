// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "fields/extended.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

// The C library's long double as an independent judge of Extended. On amd64 and i386 it is the 80-bit format
// itself; on arm64, riscv64 and s390x it is the 128-bit format, which holds every extended value exactly and
// is rounded down to 64 bits here.
static_assert(LDBL_MANT_DIG >= 64 && LDBL_MIN_EXP <= -16381 && LDBL_MAX_EXP >= 16384,
              "the tests judge by a long double that holds every extended value");

namespace fields {

// So that a failed comparison shows the bits.
inline void PrintTo(Extended value, std::ostream* out) {
    *out << std::hex << "0x" << value.SignAndExponent() << ":0x" << value.Significand() << std::dec;
}

} // namespace fields

namespace fields_test {

using fields::Extended;

constexpr bool SameBits(Extended a, Extended b) {
    return a.SignAndExponent() == b.SignAndExponent() && a.Significand() == b.Significand();
}

// Exact: the long double has at least the significand and the exponent range of the extended format.
inline long double ToLongDouble(Extended value) {
    if (value.IsNan()) {
        return value.SignBit() ? -NAN : NAN;
    }
    const long double sign = value.SignBit() ? -1.0L : 1.0L;
    if (value.IsInfinity()) {
        return sign * HUGE_VALL;
    }
    const int biased = value.BiasedExponent() == 0 ? 1 : value.BiasedExponent();
    return sign * std::ldexp(static_cast<long double>(value.Significand()), biased - 16383 - 63);
}

// value rounded to the extended format, nearest with ties to even. Empty where a long double wider than the
// format lies exactly halfway between two extended values: had it been rounded itself, its source may have
// lain on either side.
inline std::optional<Extended> NearestExtended(long double value) {
    const auto sign = static_cast<std::uint16_t>(std::signbit(value) ? 0x8000 : 0);
    if (std::isnan(value)) {
        return std::nullopt;
    }
    if (std::isinf(value)) {
        return Extended::FromBits(sign | 0x7FFF, Extended::kIntegerBit);
    }
    if (value == 0) {
        return Extended::FromBits(sign, 0);
    }
    const long double magnitude = std::fabs(value);
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    // The place of the last significand bit: 63 below the leading one, or the subnormal unit.
    const int leading = exponent - 1;
    int unit = leading >= -16382 ? leading - 63 : -16445;
    const long double scaled = std::ldexp(magnitude, -unit); // below 2^64
    long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    if (fraction == 0.5L && LDBL_MANT_DIG > 64) {
        return std::nullopt;
    }
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) {
        whole += 1;
    }
    if (whole == 0x1p64L) {
        whole = 0x1p63L;
        ++unit;
    }
    const auto significand = static_cast<std::uint64_t>(whole);
    if ((significand & Extended::kIntegerBit) == 0) {
        return Extended::FromBits(sign, significand); // subnormal
    }
    const int biased = unit + 63 + 16383;
    if (biased >= 0x7FFF) {
        return Extended::FromBits(sign | 0x7FFF, Extended::kIntegerBit);
    }
    return Extended::FromBits(static_cast<std::uint16_t>(sign | biased), significand);
}

// glibc's correctly rounded strtold on a text with "." and no spaces, brought to the extended format; empty
// where that rounding cannot be judged (see NearestExtended).
inline std::optional<Extended> ReferenceRead(const std::string& text) {
    return NearestExtended(std::strtold(text.c_str(), nullptr));
}

#if LDBL_MANT_DIG == 64

// Where long double is the 80-bit format itself (amd64, i386) the processor judges every bit, NaN payloads
// and unsupported patterns included: a value is copied in and out of the register layout (significand, then
// sign and exponent; the rest is padding).
inline long double BitsToLongDouble(Extended value) {
    long double result = 0;
    const std::uint64_t significand = value.Significand();
    const std::uint16_t signAndExponent = value.SignAndExponent();
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof significand, &signAndExponent,
                sizeof signAndExponent);
    return result;
}

inline Extended BitsFromLongDouble(long double value) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof significand,
                sizeof signAndExponent);
    return Extended::FromBits(signAndExponent, significand);
}

#endif

// Named values of the format.
inline constexpr Extended largestExtended = Extended::FromBits(0x7FFE, ~std::uint64_t{0});
inline constexpr Extended smallestSubnormal = Extended::FromBits(0, 1);
inline constexpr Extended smallestNormal = Extended::FromBits(1, Extended::kIntegerBit);
inline constexpr Extended one = Extended::FromBits(16383, Extended::kIntegerBit);
// One and its next two neighbours above: 1 + 2^-63 and 1 + 2^-62.
inline constexpr Extended oneUp = Extended::FromBits(16383, Extended::kIntegerBit | 1);
inline constexpr Extended oneUpTwice = Extended::FromBits(16383, Extended::kIntegerBit | 2);
inline constexpr Extended infinity = Extended::FromBits(0x7FFF, Extended::kIntegerBit);

// The nearest extended value to a long double literal that the test knows to be no tie.
inline Extended Near(long double value) {
    return NearestExtended(value).value();
}

} // namespace fields_test
