// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "fields/extended.h"
#include "fields/fields.h"

#include <compare>
#include <cstdint>
#include <string>

// The functions of the module that do arithmetic, written once for either route of Extended: the module runs
// them on detail::Arithmetic, the benchmark on both.
namespace fields::detail {

// The extended value nearest to one tenth: both the delay's step and the floor of its down button.
inline constexpr Extended kDelayIncrement = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);

// The largest double plus half its last place, 2^1024 - 2^970: from here on storing would round to infinity.
inline constexpr Extended kDoubleOverflowFrom = Extended::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00);

template <class Route>
std::string SpinDelayTextOn(const std::string& text, SpinDirection direction, char decimalSeparator) {
    const Extended value = TextToNumber(text, decimalSeparator);
    if (direction == SpinDirection::Up) {
        return NumberToText(Route::Add(value, kDelayIncrement), decimalSeparator);
    }
    if (std::is_gt(Route::Compare(value, kDelayIncrement))) {
        return NumberToText(Route::Subtract(value, kDelayIncrement), decimalSeparator);
    }
    return text;
}

template <class Route>
double DelaySecondsFromIntervalOn(std::uint32_t intervalMs) {
    // The quotient is formed in extended and only then rounded to a double.
    return Route::ToDouble(Route::Divide(Route::FromDouble(intervalMs), Route::FromDouble(1000)));
}

template <class Route>
double DelaySecondsFromNumberOn(Extended seconds) {
    if (seconds.IsNan()) {
        throw EInvalidOp();
    }
    if (std::is_gteq(Route::Compare(seconds.Abs(), kDoubleOverflowFrom))) {
        throw EOverflow();
    }
    return Route::ToDouble(seconds);
}

template <class Route>
std::uint32_t IntervalFromDelaySecondsOn(double seconds) {
    // Exact: a 53-bit significand times 1000 needs at most 63 bits. Rounding fails for the infinities, NaN
    // and wherever the whole number does not fit a signed 64-bit integer.
    const auto milliseconds =
        Route::RoundToInt64(Route::Multiply(Route::FromDouble(seconds), Route::FromDouble(1000)));
    if (!milliseconds) {
        throw EInvalidOp();
    }
    // Only the low 32 bits reach the timer: -1000 becomes 2^32 - 1000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*milliseconds));
}

} // namespace fields::detail
