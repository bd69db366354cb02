#pragma once

#include "errors/error.h"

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

// Conversions between numbers and field texts. Texts are UTF-8.
std::string IntegerToText(std::int32_t value);
std::int32_t TextToInteger(const std::string& text);
std::string NumberToText(long double value, char decimalSeparator);
long double TextToNumber(const std::string& text, char decimalSeparator);

// Field rules of the settings dialog.
enum class SpinDirection { Up, Down };
std::string SpinDelayText(const std::string& text, SpinDirection direction, char decimalSeparator);
std::string SpinIntegerText(const std::string& text, SpinDirection direction,
                            std::optional<std::int32_t> lowerGuard);
std::string NormalizeDelayText(const std::string& text, char decimalSeparator);
bool CheckDelayText(const std::string& text, char decimalSeparator);
bool CheckIntegerText(const std::string& text);

// The delay's trip between the timer interval (milliseconds) and the dialog (seconds).
double DelaySecondsFromInterval(std::uint32_t intervalMs);
double DelaySecondsFromNumber(long double seconds);
std::uint32_t IntervalFromDelaySeconds(double seconds);

} // namespace fields
