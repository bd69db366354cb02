// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

using fields::CheckIntegerText;
using fields::EConvertError;
using fields::IntegerToText;
using fields::TextToInteger;

// Pins how 32-bit signed integers turn into field text and back, using tables of named rows and
// then a round trip. Each accepted or rejected row goes through both TextToInteger and
// CheckIntegerText, so the two must agree on it. The limits below are expected values at the edges
// and also the bounds of the round trip.
constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

TEST(IntegerToText, writesPlainDecimal) {
    struct Row {
        const char* name;
        std::int32_t value;
        const char* text;
    };
    const Row rows[] = {
        {"zero", 0, "0"},
        {"positive, no plus", 170, "170"},
        {"negative", -1, "-1"},
        {"lowest", lowest, "-2147483648"},
        {"highest", highest, "2147483647"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IntegerToText(row.value), row.text) << row.name;
    }
}

TEST(TextToInteger, acceptsDecimalAndHexForms) {
    struct Row {
        const char* name;
        std::string text;
        std::int32_t value;
    };
    // Hex digits are taken as a 32-bit pattern: $FFFFFFFF has every bit set and reads as -1, not
    // as an overflow. The last row is exactly kLongestFieldText characters long.
    const Row rows[] = {
        {"leading spaces", "   12", 12},
        {"plus sign", "+12", 12},
        {"minus zero", "-0", 0},
        {"leading zeros", "-0000000000002147483648", lowest},
        {"lowest", "-2147483648", lowest},
        {"highest", "2147483647", highest},
        {"dollar prefix", "$1F", 31},
        {"0x prefix", "0x1F", 31},
        {"0X prefix, lower-case digits", "0X1f", 31},
        {"bare x prefix", "x1F", 31},
        {"bare X prefix", "X1F", 31},
        {"hex after spaces", "  $a", 10},
        {"hex all ones is minus one", "$FFFFFFFF", -1},
        {"hex top bit is lowest", "$80000000", lowest},
        {"hex leading zeros beyond eight digits", "$0000000000001", 1},
        {"as long as a field takes", std::string(fields::kLongestFieldText - 1, '0') + "7", 7},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextToInteger(row.text), row.value) << row.name;
        EXPECT_TRUE(CheckIntegerText(row.text)) << row.name;
    }
}

TEST(TextToInteger, rejectsWithTheWholeTextInTheMessage) {
    struct Row {
        const char* name;
        std::string text;
    };
    // The over-long row has kLongestFieldText zeros before its 7, so a reader that cut the text at
    // the limit would see only zeros and accept it as 0.
    const Row rows[] = {
        {"empty", ""},
        {"only spaces", "   "},
        {"trailing space", "12 "},
        {"tab is not a space", "\t12"},
        {"above highest", "2147483648"},
        {"below lowest", "-2147483649"},
        {"far above, many digits", std::string(10000, '9')},
        {"longer than a field takes, once cut to zero", std::string(fields::kLongestFieldText, '0') + "7"},
        {"hex beyond 32 bits", "$100000000"},
        {"sign before hex prefix", "-$1"},
        {"plus before 0x", "+0x1"},
        {"prefix without digits", "0x"},
        {"dollar alone", "$"},
        {"sign alone", "-"},
        {"double sign", "--1"},
        {"hex digit in decimal", "1F"},
        {"exponent", "1e3"},
        {"separator", "1,0"},
        {"letters", "abc"},
        {"format directives", "%s%n"},
        {"invalid UTF-8", "\xff\xfe"},
        {"full-width digits", "\xef\xbc\x91\xef\xbc\x92"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(CheckIntegerText(row.text)) << row.name;
        try {
            TextToInteger(row.text);
            ADD_FAILURE() << row.name << ": accepted";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.what(), "'" + row.text + "' is not a valid integer value") << row.name;
        }
    }
}

TEST(TextToInteger, embeddedNulRejectsTheText) {
    // The length is passed because construction from a C string would stop at the NUL and leave
    // the valid "12". Splitting the literal keeps the 3 out of the octal escape before it.
    const std::string text("12\0"
                           "3",
                           4);
    EXPECT_FALSE(CheckIntegerText(text));
    EXPECT_THROW(TextToInteger(text), EConvertError);
}

TEST(TextToInteger, readsBackEveryWrittenValue) {
    // A prime stride over the whole range, plus both ends and their neighbours.
    for (std::int64_t n = lowest; n <= highest; n += 7919) {
        // n is 64 bits wide so that the step past highest cannot overflow before the loop test;
        // within the loop the cast loses nothing.
        const auto value = static_cast<std::int32_t>(n);
        ASSERT_EQ(TextToInteger(IntegerToText(value)), value);
    }
    // The stride starts at lowest, but its last stop is 2,617 below highest, so the upper end
    // needs values of its own.
    for (const std::int32_t value : {lowest, lowest + 1, -1, 0, 1, highest - 1, highest}) {
        EXPECT_EQ(TextToInteger(IntegerToText(value)), value);
    }
}

} // namespace
