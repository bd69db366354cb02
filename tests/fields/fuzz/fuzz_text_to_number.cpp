// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "../extended_reference.h"
#include "fields/fields.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace {

using fields::Extended;

// glibc's correctly rounded strtold reads an accepted text the same way once it has "." as separator and no
// spaces around it; a mantissa without digits (a lone separator) is zero. Empty where the wider long double
// of some architectures cannot judge the rounding.
std::optional<Extended> ReferenceRead(const std::string& text, char separator) {
    const std::size_t first = text.find_first_not_of(' ');
    std::string reference = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    const std::size_t at = reference.find(separator);
    if (at != std::string::npos) {
        reference[at] = '.';
    }
    const std::size_t mantissaStart = reference.find_first_not_of("+-");
    const std::size_t mantissaEnd = reference.find_first_of("Ee");
    const std::string mantissa = reference.substr(mantissaStart, mantissaEnd - mantissaStart);
    if (mantissa.find_first_of("0123456789") == std::string::npos) {
        return reference.front() == '-' ? -Extended() : Extended();
    }
    return fields_test::ReferenceRead(reference);
}

void CheckDelayTrip(Extended value) {
    double seconds = 0;
    try {
        seconds = fields::DelaySecondsFromNumber(value);
    } catch (const fields::EOverflow&) {
        FUZZ_REQUIRE(value.Abs() > Extended::FromDouble(std::numeric_limits<double>::max()));
        return;
    }
    FUZZ_REQUIRE(std::isfinite(seconds));
    // Exact in extended; the milliseconds, rounded half to even, must lie within the timer's 0 .. 2^32 - 1.
    const long double milliseconds = static_cast<long double>(seconds) * 1000;
    const bool fits = milliseconds >= -0.5L && milliseconds < 4294967295.5L;
    try {
        fields::IntervalFromDelaySeconds(seconds);
        FUZZ_REQUIRE(fits);
    } catch (const fields::EInvalidOp&) {
        FUZZ_REQUIRE(!fits);
    }
}

} // namespace

// The first byte chooses the locale's separator, the rest is the field's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char separator = (data[0] & 1) != 0 ? '.' : ',';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string message = "'" + text + "' is not a valid floating point value";

    std::optional<Extended> value;
    try {
        value = fields::TextToNumber(text, separator);
    } catch (const fields::EConvertError& error) {
        FUZZ_REQUIRE(fields_fuzz::MessageIs(error, message));
    }
    // A delay the field takes is a number, and one whose interval the timer runs.
    FUZZ_REQUIRE(fields::CheckDelayText(text, separator) ==
                 fields::UsableDelaySeconds(text, separator).has_value());
    FUZZ_REQUIRE(!fields::CheckDelayText(text, separator) || value.has_value());
    if (!value) {
        try {
            fields::SpinDelayText(text, fields::SpinDirection::Down, separator);
            FUZZ_REQUIRE(false);
        } catch (const fields::EConvertError& error) {
            FUZZ_REQUIRE(fields_fuzz::MessageIs(error, message));
        }
        return 0;
    }

    FUZZ_REQUIRE(!value->IsNan() && !value->IsInfinity());
    const std::optional<Extended> reference = ReferenceRead(text, separator);
    FUZZ_REQUIRE(!reference || fields_test::SameBits(*value, *reference));

    // What the formatter writes reads back, and is written again unchanged where the format has full
    // precision.
    const std::string written = fields::NumberToText(*value, separator);
    const Extended reread = fields::TextToNumber(written, separator);
    if (value->Abs() >= fields_test::smallestNormal) {
        FUZZ_REQUIRE(fields::NumberToText(reread, separator) == written);
    }

    CheckDelayTrip(*value);
    return 0;
}
