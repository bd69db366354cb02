// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "errors/error.h"
#include "fields/extended.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fields {

// A text that a number conversion rejects.
class EConvertError : public errors::Error {
public:
    using errors::Error::Error;
};

// A delay too large for a double.
class EOverflow : public errors::Error {
public:
    EOverflow() : errors::Error("Floating point overflow") {}
};

// A delay whose millisecond count does not fit a signed 64-bit integer.
class EInvalidOp : public errors::Error {
public:
    EInvalidOp() : errors::Error("Invalid floating point operation") {}
};

// The longest text an edit field takes. A longer one (a paste) is rejected whole by the parsers below rather
// than cut, which could turn it into another number.
inline constexpr std::size_t kLongestFieldText = 32767;

// Conversions between numbers and field texts. Texts are UTF-8 and may hold anything; the parsers throw
// EConvertError for every text they reject, with the whole text in the message.
std::string IntegerToText(std::int32_t value);
// Leading spaces, then a signed decimal or a hex pattern after "$", "x", "X", "0x" or "0X"; nothing after.
std::int32_t TextToInteger(const std::string& text);
// General format, 15 significant digits; NaN and the infinities, which no parser yields, give "NAN", "INF"
// and "-INF".
std::string NumberToText(Extended value, char decimalSeparator);
// The nearest extended value (ties to even) for any length of text; a value beyond the extended range is
// rejected, one below half the smallest subnormal reads as zero, and "-0" keeps its sign.
Extended TextToNumber(const std::string& text, char decimalSeparator);

// Field rules of the settings dialog.
enum class SpinDirection { Up, Down };
std::string SpinDelayText(const std::string& text, SpinDirection direction, char decimalSeparator);
std::string SpinIntegerText(const std::string& text, SpinDirection direction,
                            std::optional<std::int32_t> lowerGuard);
// The first "." or "," that is not the locale's separator becomes it, so that either may be typed.
std::string NormalizeDelayText(const std::string& text, char decimalSeparator);
// Accepted only where the text is a delay the timer can run (UsableDelaySeconds).
bool CheckDelayText(const std::string& text, char decimalSeparator);
bool CheckIntegerText(const std::string& text);

// The delay's trip between the timer interval (milliseconds) and the dialog (seconds).
double DelaySecondsFromInterval(std::uint32_t intervalMs);
// Throws EOverflow where the double would be infinite (infinities included), EInvalidOp for NaN.
double DelaySecondsFromNumber(Extended seconds);
// seconds x 1000 rounded half to even is the interval; throws EInvalidOp where that lies outside the timer's
// 0 .. 2^32 - 1 (and for NaN and the infinities). Never wrapped: a long or negative delay must not come out
// as a short one.
std::uint32_t IntervalFromDelaySeconds(double seconds);
// The delay of a field text as a double, where the text converts and its interval fits the timer; empty for
// every other text.
std::optional<double> UsableDelaySeconds(const std::string& text, char decimalSeparator);

} // namespace fields
