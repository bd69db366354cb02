// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"
#include "fields/fields.h"

#include <compare>
#include <cstdint>

namespace fields {

namespace {

// The largest double plus half its last place, 2^1024 - 2^970: from here on storing would round to infinity.
constexpr Extended kDoubleOverflowFrom = Extended::FromBits(0x43FE, 0xFFFFFFFFFFFFFC00);

} // namespace

double DelaySecondsFromInterval(std::uint32_t intervalMs) {
    // The quotient is formed in extended and only then rounded to a double.
    return (Extended::FromDouble(intervalMs) / Extended::FromDouble(1000)).ToDouble();
}

double DelaySecondsFromNumber(Extended seconds) {
    if (seconds.IsNan()) {
        throw EInvalidOp();
    }
    if (seconds.Abs() >= kDoubleOverflowFrom) {
        throw EOverflow();
    }
    return seconds.ToDouble();
}

std::uint32_t IntervalFromDelaySeconds(double seconds) {
    // Exact: a 53-bit significand times 1000 needs at most 63 bits. Rounding fails for the infinities, NaN
    // and wherever the whole number does not fit a signed 64-bit integer.
    const auto milliseconds = (Extended::FromDouble(seconds) * Extended::FromDouble(1000)).RoundToInt64();
    if (!milliseconds) {
        throw EInvalidOp();
    }
    // Only the low 32 bits reach the timer: -1000 becomes 2^32 - 1000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(*milliseconds));
}

} // namespace fields
