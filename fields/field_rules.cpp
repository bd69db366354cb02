// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"
#include "fields/fields.h"
#include "fields/parsing.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fields {

namespace {

// The extended value nearest to one tenth: both the delay's step and the floor of its down button.
constexpr Extended kDelayIncrement = Extended::FromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD);

std::int32_t WrappingAdd(std::int32_t value, std::int32_t delta) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(delta));
}

} // namespace

std::string SpinDelayText(const std::string& text, SpinDirection direction, char decimalSeparator) {
    const Extended value = TextToNumber(text, decimalSeparator);
    if (direction == SpinDirection::Up) {
        return NumberToText(value + kDelayIncrement, decimalSeparator);
    }
    if (value > kDelayIncrement) {
        return NumberToText(value - kDelayIncrement, decimalSeparator);
    }
    return text;
}

std::string SpinIntegerText(const std::string& text, SpinDirection direction,
                            std::optional<std::int32_t> lowerGuard) {
    const std::int32_t value = TextToInteger(text);
    if (direction == SpinDirection::Up) {
        return IntegerToText(WrappingAdd(value, 1));
    }
    if (lowerGuard && value <= *lowerGuard) {
        return text;
    }
    return IntegerToText(WrappingAdd(value, -1));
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
    return detail::ParseNumber(text, decimalSeparator).has_value();
}

bool CheckIntegerText(const std::string& text) {
    return detail::ParseInteger(text).has_value();
}

} // namespace fields
