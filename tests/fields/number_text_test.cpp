// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"
#include "separators.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using fields::CheckDelayText;
using fields::EConvertError;
using fields::NumberToText;
using fields::TextToNumber;
using fields_test::SwapSeparators;

using Extended = std::numeric_limits<long double>;

// glibc's correctly rounded reader, as an independent judge; it wants "." and no spaces.
long double ReferenceRead(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

// The value rounded to 15 significant digits by glibc's printf, to compare digits with.
std::string FifteenDigits(long double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    return buffer;
}

TEST(NumberToText, generalFormatWithFifteenDigits) {
    struct Row {
        const char* name;
        long double value;
        const char* text; // with "," as separator
    };
    const Row rows[] = {
        {"zero", 0.0L, "0"},
        {"negative zero", -0.0L, "0"},
        {"hundredth", 0.01L, "0,01"},
        {"hundredth as the dialog's double", static_cast<long double>(0.01), "0,01"},
        {"one and a half", 1.5L, "1,5"},
        {"whole number", 100.0L, "100"},
        {"negative fraction", -0.5L, "-0,5"},
        {"smallest plain", 0.0001L, "0,0001"},
        {"below 0.0001 goes exponent", 0.00001L, "1E-5"},
        {"exponent with fraction", 0.000015L, "1,5E-5"},
        {"negative exponent form", -1.5e-7L, "-1,5E-7"},
        {"rounds up into plain", 0.00009999999999999999L, "0,0001"},
        {"fifteen digits before the point", 123456789012345.0L, "123456789012345"},
        {"sixteenth digit 5 rounds up", 123456789012345.5L, "123456789012346"},
        {"sixteenth digit 4 rounds down", 123456789012345.4L, "123456789012345"},
        {"ten to the fifteenth", 1e15L, "1E15"},
        {"rounds up into exponent form", 999999999999999.5L, "1E15"},
        {"exact half rounds up, not to even", 1000000000000005.0L, "1,00000000000001E15"},
        {"a third", 1.0L / 3, "0,333333333333333"},
        {"two thirds", 2.0L / 3, "0,666666666666667"},
        {"no leading zeros in the exponent", 1e100L, "1E100"},
        {"largest extended", Extended::max(), "1,18973149535723E4932"},
        {"smallest subnormal", Extended::denorm_min(), "3,64519953188247E-4951"},
        {"not a number", Extended::quiet_NaN(), "NAN"},
        {"infinity", Extended::infinity(), "INF"},
        {"negative infinity", -Extended::infinity(), "-INF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NumberToText(row.value, ','), row.text) << row.name;
        EXPECT_EQ(NumberToText(row.value, '.'), SwapSeparators(row.text)) << row.name << ", separator '.'";
    }
}

TEST(NumberToText, digitsMatchCorrectRounding) {
    // Random mantissas over the whole normal range; an exact tie in the sixteenth digit, where the two rules
    // differ, does not occur for such values.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> exponents(-16381, 16383);
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
        const long double value = std::ldexp(static_cast<long double>(mantissa), exponents(random) - 64);
        const std::string text = NumberToText(value, '.');
        ASSERT_EQ(FifteenDigits(ReferenceRead(text)), FifteenDigits(value)) << text;
    }
}

TEST(TextToNumber, followsTheGrammar) {
    struct Row {
        const char* name;
        std::string text; // with "," as separator
        long double value;
    };
    const Row rows[] = {
        {"fraction", "0,5", 0.5L},
        {"spaces on both sides", "  1,5  ", 1.5L},
        {"plus sign", "+1", 1.0L},
        {"minus sign", "-1", -1.0L},
        {"lone separator is zero", ",", 0.0L},
        {"no digits before the separator", ",5", 0.5L},
        {"no digits after the separator", "5,", 5.0L},
        {"lone separator with an exponent", ",E5", 0.0L},
        {"exponent", "1e3", 1000.0L},
        {"exponent with plus", "1E+3", 1000.0L},
        {"negative exponent", "1E-3", 0.001L},
        {"exponent with leading zeros", "1E0000000000000000000005", 1e5L},
        {"exponent 499", "1E499", 1e499L},
        {"exponent stops at 500", "1E500", 1e500L},
        {"digits past 500 are read when it stays below", "2E4931", 2e4931L},
        {"largest extended", "1,18973149535723176502E4932", Extended::max()},
        {"tenth is the nearest extended", "0,1", 0.1L},
        {"below half the smallest subnormal", "1E-4960", 0.0L},
        {"just below half the smallest subnormal", "1,8225997659412373012642029668E-4951", 0.0L},
        {"just above half the smallest subnormal", "1,8225997659412373012642029669E-4951",
         Extended::denorm_min()},
        {"halfway between 1 and its successor goes to even",
         "1,0000000000000000000542101086242752217003726400434970855712890625", 1.0L},
        {"just above halfway rounds up",
         "1,00000000000000000005421010862427522170037264004349708557128906250001",
         1.0L + Extended::epsilon()},
        {"halfway from odd goes to even",
         "1,0000000000000000001626303258728256651011179201304912567138671875",
         1.0L + 2 * Extended::epsilon()},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextToNumber(row.text, ','), row.value) << row.name;
        EXPECT_EQ(TextToNumber(SwapSeparators(row.text), '.'), row.value) << row.name << ", separator '.'";
        EXPECT_TRUE(CheckDelayText(row.text, ',')) << row.name;
    }
}

TEST(TextToNumber, signComesLast) {
    EXPECT_TRUE(std::signbit(TextToNumber("-0", ',')));
    EXPECT_TRUE(std::signbit(TextToNumber("-,", ',')));
}

TEST(TextToNumber, rejectsWithTheWholeTextInTheMessage) {
    struct Row {
        const char* name;
        std::string text; // with "," as separator
    };
    const Row rows[] = {
        {"empty", ""},
        {"only spaces", "   "},
        {"sign alone", "+"},
        {"sign and spaces", "- "},
        {"exponent without mantissa", "E5"},
        {"exponent without digits", "1E"},
        {"exponent sign without digits", "1E+"},
        {"space inside", "1 E5"},
        {"space after the sign", "- 1"},
        {"two separators", "1,2,3"},
        {"the other separator", "0.5"},
        {"digit left over after exponent 500", "1E5000"},
        {"many exponent digits", "1E4000000000"},
        {"above the extended range", "1E4999"},
        {"just above the largest extended", "1,18973149535723176509E4932"},
        {"negative beyond the range", "-1,19E4932"},
        {"ten thousand nines", std::string(10000, '9')},
        {"hex", "0x10"},
        {"infinity", "INF"},
        {"not a number", "NAN"},
        {"tab", "\t1"},
        {"format directives", "%s%n"},
        {"invalid UTF-8", "1\xff"},
        {"full-width digit", "\xef\xbc\x91"},
    };
    for (const Row& row : rows) {
        for (const char separator : {',', '.'}) {
            const std::string text = separator == ',' ? row.text : SwapSeparators(row.text);
            EXPECT_FALSE(CheckDelayText(text, separator)) << row.name;
            try {
                TextToNumber(text, separator);
                ADD_FAILURE() << row.name << ": accepted with separator " << separator;
            } catch (const EConvertError& error) {
                EXPECT_EQ(error.what(), "'" + text + "' is not a valid floating point value") << row.name;
            }
        }
    }
}

TEST(TextToNumber, embeddedNulRejectsTheText) {
    const std::string text("1,5\0", 4);
    EXPECT_FALSE(CheckDelayText(text, ','));
    EXPECT_THROW(TextToNumber(text, ','), EConvertError);
}

TEST(TextToNumber, tenThousandDigitsStillGiveTheNearestValue) {
    const std::string thirds = "0," + std::string(10000, '3');
    EXPECT_EQ(TextToNumber(thirds, ','), 1.0L / 3);
    const std::string one = "1," + std::string(10000, '0');
    EXPECT_EQ(TextToNumber(one, ','), 1.0L);
    const std::string hundredth = "0," + std::string(5000, '0') + "1E4999";
    EXPECT_EQ(TextToNumber(hundredth, ','), 0.01L);
    const std::string tiny = "0," + std::string(9999, '0') + "1";
    EXPECT_EQ(TextToNumber(tiny, ','), 0.0L);
    // The last of 20,000 digits decides between the two neighbours of a halfway point.
    const std::string halfway = "1,0000000000000000000542101086242752217003726400434970855712890625";
    EXPECT_EQ(TextToNumber(halfway + std::string(20000, '0'), ','), 1.0L);
    EXPECT_EQ(TextToNumber(halfway + std::string(20000, '0') + "1", ','), 1.0L + Extended::epsilon());
}

TEST(TextToNumber, givesTheNearestExtendedValue) {
    // Up to 18 digits with powers of ten up to 27 either way, and longer texts over the whole range.
    std::mt19937_64 random(7);
    const auto digitsOf = [&](int count) {
        std::string digits;
        for (int i = 0; i < count; ++i) {
            digits += static_cast<char>('0' + random() % 10);
        }
        return digits;
    };
    struct Range {
        int maxDigits;
        int maxExponent;
    };
    for (const Range range : {Range{18, 27}, Range{40, 4950}}) {
        std::uniform_int_distribution<int> counts(1, range.maxDigits);
        std::uniform_int_distribution<int> exponents(-range.maxExponent, range.maxExponent);
        for (int i = 0; i < 1000; ++i) {
            const std::string digits = digitsOf(counts(random));
            const std::string exponent = "E" + std::to_string(exponents(random));
            const long double expected = ReferenceRead(digits + exponent);
            if (std::isinf(expected)) {
                EXPECT_FALSE(CheckDelayText(digits + exponent, ',')) << digits << exponent;
                continue;
            }
            const std::size_t split = digits.size() / 2;
            const std::string text = digits.substr(0, split) + "," + digits.substr(split) + exponent;
            const std::string reference = digits.substr(0, split) + "." + digits.substr(split) + exponent;
            ASSERT_EQ(TextToNumber(text, ','), ReferenceRead(reference)) << text;
        }
    }
}

TEST(TextToNumber, fifteenDigitTextsComeBackUnchanged) {
    const char* texts[] = {
        "0,123456789012345",
        "123456789012345",
        "-987654321098765",
        "9,99999999999999E-5",
        "1,00000000000001",
        "0,0001",
        "1E15",
        "9,99999999999999E4931",
        "3,36210314311209E-4932",
    };
    for (const char* text : texts) {
        EXPECT_EQ(NumberToText(TextToNumber(text, ','), ','), text);
    }
    // Texts the formatter wrote, over the whole normal range.
    std::mt19937_64 random(11);
    std::uniform_int_distribution<int> exponents(-16381, 16383);
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t mantissa = random() | (std::uint64_t{1} << 63);
        const std::string text =
            NumberToText(std::ldexp(static_cast<long double>(mantissa), exponents(random) - 64), ',');
        ASSERT_EQ(NumberToText(TextToNumber(text, ','), ','), text);
    }
}

} // namespace
