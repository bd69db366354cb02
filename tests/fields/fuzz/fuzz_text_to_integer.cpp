// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"
#include "fuzz_check.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The grammar again, written with std::from_chars, to judge the parser by.
std::optional<std::int32_t> ReferenceRead(std::string_view text) {
    // The length limit comes first and counts leading spaces too, so an overlong text is refused
    // even if its number is short.
    if (text.size() > fields::kLongestFieldText) {
        return std::nullopt;
    }
    const std::size_t start = text.find_first_not_of(' ');
    // Covers both the empty text and one of spaces only, so front() below has a character to read.
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    int base = 10;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        text.remove_prefix(1);
        base = 16;
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // A lone 0 is too short for this prefix and stays decimal.
        text.remove_prefix(2);
        base = 16;
    } else if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars takes a minus but no plus. Once the plus is stripped, +-5 would read as -5,
        // so it is refused here.
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    const char* const end = text.data() + text.size();
    if (base == 16) {
        // Read as unsigned so that all 32 bits can be given: $FFFFFFFF becomes -1 in the cast
        // below. A minus after the prefix fails, because from_chars does not take one for unsigned
        // types.
        std::uint32_t pattern = 0;
        const auto result = std::from_chars(text.data(), end, pattern, 16);
        if (text.empty() || result.ec != std::errc() || result.ptr != end) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(pattern);
    }
    std::int32_t value = 0;
    const auto result = std::from_chars(text.data(), end, value, 10);
    // Stopping before the end means trailing characters, such as a space, and these make the whole
    // text invalid.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string message = "'" + text + "' is not a valid integer value";

    // Stays empty when the parser throws, which is how rejection is compared with the reference.
    std::optional<std::int32_t> value;
    try {
        value = fields::TextToInteger(text);
    } catch (const fields::EConvertError& error) {
        FUZZ_REQUIRE(fields_fuzz::MessageIs(error, message));
    }
    FUZZ_REQUIRE(fields::CheckIntegerText(text) == value.has_value());
    FUZZ_REQUIRE(ReferenceRead(text) == value);

    if (!value) {
        try {
            fields::SpinIntegerText(text, fields::SpinDirection::Up, std::nullopt);
            // This aborts rather than throws, so the handler below cannot swallow it.
            FUZZ_REQUIRE(false);
        } catch (const fields::EConvertError& error) {
            FUZZ_REQUIRE(fields_fuzz::MessageIs(error, message));
        }
        return 0;
    }

    FUZZ_REQUIRE(fields::TextToInteger(fields::IntegerToText(*value)) == *value);
    // The arrows stop at the ends of the range, the text left as it was.
    const std::string up = fields::SpinIntegerText(text, fields::SpinDirection::Up, std::nullopt);
    // The end of the range is tested first, so that *value + 1 is never computed where it would
    // overflow.
    FUZZ_REQUIRE(*value == std::numeric_limits<std::int32_t>::max()
                     ? up == text
                     : fields::TextToInteger(up) == *value + 1);
    const std::string down = fields::SpinIntegerText(text, fields::SpinDirection::Down, std::nullopt);
    FUZZ_REQUIRE(*value == std::numeric_limits<std::int32_t>::min()
                     ? down == text
                     : fields::TextToInteger(down) == *value - 1);
    const std::string guarded = fields::SpinIntegerText(text, fields::SpinDirection::Down, 1);
    // Compared as text, not as a number, so a step that is taken must also come back in plain
    // decimal form.
    FUZZ_REQUIRE(*value > 1 ? guarded == fields::IntegerToText(*value - 1) : guarded == text);
    return 0;
}
