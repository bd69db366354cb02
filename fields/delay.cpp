// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace fields {

double DelaySecondsFromInterval(std::uint32_t intervalMs) {
    // The quotient is formed in extended and only then rounded to a double.
    return static_cast<double>(static_cast<long double>(intervalMs) / 1000.0L);
}

double DelaySecondsFromNumber(long double seconds) {
    if (std::isnan(seconds)) {
        throw EInvalidOp();
    }
    // From the largest double plus half its last place on, storing would round to infinity.
    constexpr long double overflowFrom = std::numeric_limits<double>::max() + 0x1p970L;
    if (std::fabs(seconds) >= overflowFrom) {
        throw EOverflow();
    }
    return static_cast<double>(seconds);
}

std::uint32_t IntervalFromDelaySeconds(double seconds) {
    // Exact: a 53-bit mantissa times 1000 needs at most 63 bits.
    const long double product = static_cast<long double>(seconds) * 1000.0L;
    if (!std::isfinite(product)) {
        throw EInvalidOp();
    }
    long double whole = std::floor(product);
    const long double fraction = product - whole;
    if (fraction > 0.5L || (fraction == 0.5L && std::fmod(whole, 2.0L) != 0)) {
        whole += 1;
    }
    // The rounded product must fit a signed 64-bit integer.
    constexpr long double twoPow63 = 9223372036854775808.0L;
    if (whole < -twoPow63 || whole >= twoPow63) {
        throw EInvalidOp();
    }
    const auto milliseconds = static_cast<std::int64_t>(whole);
    // Only the low 32 bits reach the timer: -1000 becomes 2^32 - 1000.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(milliseconds));
}

} // namespace fields
