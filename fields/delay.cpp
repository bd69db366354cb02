// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"
#include "fields/fields.h"
#include "fields/parsing.h"

#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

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
    if (!milliseconds || *milliseconds < 0 || *milliseconds > std::numeric_limits<std::uint32_t>::max()) {
        throw EInvalidOp();
    }
    return static_cast<std::uint32_t>(*milliseconds);
}

std::optional<double> UsableDelaySeconds(const std::string& text, char decimalSeparator) {
    const std::optional<Extended> seconds = detail::ParseNumber(text, decimalSeparator);
    if (!seconds) {
        return std::nullopt;
    }
    // The same trip as Ok's and the main window's, whose errors here only mean "not usable".
    try {
        const double stored = DelaySecondsFromNumber(*seconds);
        IntervalFromDelaySeconds(stored);
        return stored;
    } catch (const EOverflow&) {
        return std::nullopt;
    } catch (const EInvalidOp&) {
        return std::nullopt;
    }
}

} // namespace fields
