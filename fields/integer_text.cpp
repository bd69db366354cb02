// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"
#include "fields/parsing.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fields {

namespace detail {

namespace {

// Converts between 32-bit signed integers and field texts. ParseInteger strips leading spaces and
// chooses by prefix between ParseHex and ParseDecimal, each of which must consume all that
// remains. An empty optional carries a rejection up to TextToInteger, which turns it into an
// EConvertError.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    // A bare prefix such as "$" or "0x" leaves no digits and is rejected, not read as zero.
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so value stays below 2^36 and cannot wrap however many digits
        // follow; leading zeros cost nothing.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    // Any 32-bit pattern is accepted: $FFFFFFFF is -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const std::int64_t limit = negative ? 2147483648 : 2147483647;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form.
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) {
    if (text.size() > kLongestFieldText) {
        return std::nullopt;
    }
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return std::nullopt;
    }
    text.remove_prefix(start);
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X') {
        return ParseHex(text.substr(1));
    }
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseHex(text.substr(2));
    }
    // Signs are handled only here, so "-$10" fails at the "$". Trailing spaces fail too.
    return ParseDecimal(text);
}

} // namespace detail

std::string IntegerToText(std::int32_t value) {
    // The longest result, "-2147483648", takes 11 characters, so to_chars cannot run out of room.
    // It writes no terminator; result.ptr marks the end.
    char buffer[16];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    return std::string(std::begin(buffer), result.ptr);
}

std::int32_t TextToInteger(const std::string& text) {
    if (const auto value = detail::ParseInteger(text)) {
        return *value;
    }
    // Concatenated, never formatted: the text may hold anything, "%s" included.
    throw EConvertError("'" + text + "' is not a valid integer value");
}

} // namespace fields
