// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"
#include "fields/fields.h"
#include "fields/parsing.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace fields {

namespace {

// The extended value nearest to one tenth: both the delay's step and the floor of its down button.
constexpr Extended kDelayIncrement = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);

} // namespace

std::string SpinDelayText(const std::string& text, SpinDirection direction, char decimalSeparator) {
    const Extended value = TextToNumber(text, decimalSeparator);
    if (direction == SpinDirection::Up) {
        const Extended longer = value + kDelayIncrement;
        std::string longerText = NumberToText(longer, decimalSeparator);
        // The arrow stops below the longest delay the timer runs; a negative delay still steps towards zero.
        const bool pastTheLongest = !longer.SignBit() && !UsableDelaySeconds(longerText, decimalSeparator);
        return pastTheLongest ? text : longerText;
    }
    if (value > kDelayIncrement) {
        return NumberToText(value - kDelayIncrement, decimalSeparator);
    }
    return text;
}

std::string SpinIntegerText(const std::string& text, SpinDirection direction,
                            std::optional<std::int32_t> lowerGuard) {
    const std::int32_t value = TextToInteger(text);
    // The arrows stop at the ends of the range instead of wrapping round to the other end.
    if (direction == SpinDirection::Up) {
        return value == std::numeric_limits<std::int32_t>::max() ? text : IntegerToText(value + 1);
    }
    if ((lowerGuard && value <= *lowerGuard) || value == std::numeric_limits<std::int32_t>::min()) {
        return text;
    }
    return IntegerToText(value - 1);
}

std::string NormalizeDelayText(const std::string& text, char decimalSeparator) {
    // Either separator may be typed; the first one that is not the locale's own becomes it. With "," as the
    // locale's separator this turns the first "." into ",".
    std::string result = text;
    for (char& c : result) {
        if ((c == '.' || c == ',') && c != decimalSeparator) {
            c = decimalSeparator;
            break;
        }
    }
    return result;
}

bool CheckDelayText(const std::string& text, char decimalSeparator) {
    return UsableDelaySeconds(text, decimalSeparator).has_value();
}

bool CheckIntegerText(const std::string& text) {
    return detail::ParseInteger(text).has_value();
}

} // namespace fields
