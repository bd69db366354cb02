// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"

#if KL_X87_EXTENDED

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace fields::detail {

namespace {

// long double is the x87 register format in memory: the significand in the low eight bytes, then sign and
// exponent; the rest is padding.
long double ToLongDouble(Extended value) {
    long double result = 0;
    const std::uint64_t significand = value.Significand();
    const std::uint16_t signAndExponent = value.SignAndExponent();
    std::memcpy(&result, &significand, sizeof significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&result) + sizeof significand, &signAndExponent,
                sizeof signAndExponent);
    return result;
}

Extended FromLongDouble(long double value) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof significand,
                sizeof signAndExponent);
    return Extended::FromBits(signAndExponent, significand);
}

} // namespace

Extended HardwareArithmetic::Add(Extended a, Extended b) {
    return FromLongDouble(ToLongDouble(a) + ToLongDouble(b));
}

Extended HardwareArithmetic::Subtract(Extended a, Extended b) {
    return FromLongDouble(ToLongDouble(a) - ToLongDouble(b));
}

Extended HardwareArithmetic::Multiply(Extended a, Extended b) {
    return FromLongDouble(ToLongDouble(a) * ToLongDouble(b));
}

Extended HardwareArithmetic::Divide(Extended a, Extended b) {
    return FromLongDouble(ToLongDouble(a) / ToLongDouble(b));
}

std::partial_ordering HardwareArithmetic::Compare(Extended a, Extended b) {
    return ToLongDouble(a) <=> ToLongDouble(b);
}

double HardwareArithmetic::ToDouble(Extended value) {
    return static_cast<double>(ToLongDouble(value));
}

Extended HardwareArithmetic::FromDouble(double value) {
    return FromLongDouble(static_cast<long double>(value));
}

std::optional<std::int64_t> HardwareArithmetic::RoundToInt64(Extended value) {
    // nearbyint rounds in the current mode, to nearest with ties to even.
    const long double whole = std::nearbyint(ToLongDouble(value));
    constexpr long double kTwoPow63 = 0x1p63L;
    if (!(whole >= -kTwoPow63 && whole < kTwoPow63)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(whole);
}

} // namespace fields::detail

#endif
