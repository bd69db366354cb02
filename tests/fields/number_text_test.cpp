// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "extended_reference.h"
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
using fields::Extended;
using fields::NumberToText;
using fields::TextToNumber;
using fields_test::infinity;
using fields_test::largestExtended;
using fields_test::Near;
using fields_test::one;
using fields_test::oneUp;
using fields_test::oneUpTwice;
using fields_test::ReferenceRead;
using fields_test::SameBits;
using fields_test::smallestSubnormal;
using fields_test::SwapSeparators;
using fields_test::ToLongDouble;

// The value rounded to 15 significant digits by glibc's printf, to compare digits with.
std::string FifteenDigits(long double value) {
    char buffer[64];
    // One digit before the point and 14 after it make fifteen: a third becomes
    // 3.33333333333333e-01.
    std::snprintf(buffer, sizeof buffer, "%.14Le", value);
    return buffer;
}

// A random normal value: any significand with its integer bit, any exponent of the normal range but the top
// one.
Extended RandomNormal(std::mt19937_64& random) {
    // Biased exponent 0 belongs to zero and the subnormals, 0x7FFF to infinities and NaNs. The
    // sign is the bit above these fifteen, so the values are all positive.
    std::uniform_int_distribution<int> exponents(1, 0x7FFD);
    return Extended::FromBits(static_cast<std::uint16_t>(exponents(random)),
                              random() | Extended::kIntegerBit);
}

TEST(NumberToText, generalFormatWithFifteenDigits) {
    struct Row {
        const char* name;
        Extended value;
        const char* text; // with "," as separator
    };
    // Plain form runs from 0,0001 to below 1E15, and the choice falls after rounding to fifteen
    // digits: 999999999999999.5 rounds up to 1E15 and so takes the exponent form. Halves go away
    // from zero: 1000000000000005 has sixteen digits, and dropping the final 5 raises the digit
    // before it from 0 to 1, where half to even would leave 1E15.
    const Row rows[] = {
        {"zero", Extended(), "0"},
        {"negative zero", -Extended(), "0"},
        {"hundredth", Near(0.01L), "0,01"},
        {"hundredth as the dialog's double", Extended::FromDouble(0.01), "0,01"},
        {"one and a half", Near(1.5L), "1,5"},
        {"whole number", Near(100.0L), "100"},
        {"negative fraction", Near(-0.5L), "-0,5"},
        {"smallest plain", Near(0.0001L), "0,0001"},
        {"below 0.0001 goes exponent", Near(0.00001L), "1E-5"},
        {"exponent with fraction", Near(0.000015L), "1,5E-5"},
        {"negative exponent form", Near(-1.5e-7L), "-1,5E-7"},
        {"rounds up into plain", Near(0.00009999999999999999L), "0,0001"},
        {"fifteen digits before the point", Near(123456789012345.0L), "123456789012345"},
        {"sixteenth digit 5 rounds up", Near(123456789012345.5L), "123456789012346"},
        {"sixteenth digit 4 rounds down", Near(123456789012345.4L), "123456789012345"},
        {"ten to the fifteenth", Near(1e15L), "1E15"},
        {"rounds up into exponent form", Near(999999999999999.5L), "1E15"},
        {"exact half rounds up, not to even", Near(1000000000000005.0L), "1,00000000000001E15"},
        {"a third", Near(1.0L / 3), "0,333333333333333"},
        {"two thirds", Near(2.0L / 3), "0,666666666666667"},
        {"no leading zeros in the exponent", Near(1e100L), "1E100"},
        {"largest extended", largestExtended, "1,18973149535723E4932"},
        {"smallest subnormal", smallestSubnormal, "3,64519953188247E-4951"},
        {"not a number", Extended::FromBits(0x7FFF, 0xC000000000000000), "NAN"},
        {"unsupported pattern reads as not a number", Extended::FromBits(0x3FFF, 1), "NAN"},
        {"infinity", infinity, "INF"},
        {"negative infinity", -infinity, "-INF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NumberToText(row.value, ','), row.text) << row.name;
        // The expected texts are written once, for the comma; swapping yields the other locale's
        // text and leaves rows without a separator, such as NAN, as they are.
        EXPECT_EQ(NumberToText(row.value, '.'), SwapSeparators(row.text)) << row.name << ", separator '.'";
    }
}

TEST(NumberToText, digitsMatchCorrectRounding) {
    // Random mantissas over the whole normal range; an exact tie in the sixteenth digit, where the two rules
    // differ, does not occur for such values.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 1000; ++i) {
        const Extended value = RandomNormal(random);
        // The point is the separator strtold expects in the default C locale.
        const std::string text = NumberToText(value, '.');
        // Both sides pass through the same printf format, so only the digits and the power of ten
        // count, not whether NumberToText chose plain or exponent form. strtold's own rounding
        // error is far too small to alter the fifteen digits.
        ASSERT_EQ(FifteenDigits(std::strtold(text.c_str(), nullptr)), FifteenDigits(ToLongDouble(value)))
            << text;
    }
}

TEST(TextToNumber, followsTheGrammar) {
    struct Row {
        const char* name;
        std::string text; // with "," as separator
        Extended value;
    };
    // Exponent digits are read only while the exponent so far is below 500: in 2E4931 the reader
    // holds 493 before the last digit and takes it, while 1E500 has just reached the stop. The
    // long fractions straddle rounding points. Neighbours just above 1 are 2^-63 apart, so 1 +
    // 2^-64 is a tie that goes to the even significand of 1, and 1 + 3 * 2^-64 is a tie that goes
    // up to the even one.
    const Row rows[] = {
        {"fraction", "0,5", Near(0.5L)},
        {"spaces on both sides", "  1,5  ", Near(1.5L)},
        {"plus sign", "+1", one},
        {"minus sign", "-1", -one},
        {"lone separator is zero", ",", Extended()},
        {"no digits before the separator", ",5", Near(0.5L)},
        {"no digits after the separator", "5,", Near(5.0L)},
        {"lone separator with an exponent", ",E5", Extended()},
        {"exponent", "1e3", Near(1000.0L)},
        {"exponent with plus", "1E+3", Near(1000.0L)},
        {"negative exponent", "1E-3", Near(0.001L)},
        {"exponent with leading zeros", "1E0000000000000000000005", Near(1e5L)},
        {"exponent 499", "1E499", Near(1e499L)},
        {"exponent stops at 500", "1E500", Near(1e500L)},
        {"digits past 500 are read when it stays below", "2E4931", Near(2e4931L)},
        {"largest extended", "1,18973149535723176502E4932", largestExtended},
        {"tenth is the nearest extended", "0,1", Near(0.1L)},
        {"below half the smallest subnormal", "1E-4960", Extended()},
        {"just below half the smallest subnormal", "1,8225997659412373012642029668E-4951", Extended()},
        {"just above half the smallest subnormal", "1,8225997659412373012642029669E-4951", smallestSubnormal},
        {"halfway between 1 and its successor goes to even",
         "1,0000000000000000000542101086242752217003726400434970855712890625", one},
        {"just above halfway rounds up",
         "1,00000000000000000005421010862427522170037264004349708557128906250001", oneUp},
        {"halfway from odd goes to even",
         "1,0000000000000000001626303258728256651011179201304912567138671875", oneUpTwice},
    };
    for (const Row& row : rows) {
        EXPECT_PRED2(SameBits, TextToNumber(row.text, ','), row.value) << row.name;
        EXPECT_PRED2(SameBits, TextToNumber(SwapSeparators(row.text), '.'), row.value)
            << row.name << ", separator '.'";
    }
}

TEST(TextToNumber, signComesLast) {
    // The sign is applied even when the mantissa is zero or has no digits, so the value is minus
    // zero. NumberToText does not show this, as it writes minus zero as "0"; hence the look at the
    // sign bit.
    EXPECT_TRUE(TextToNumber("-0", ',').SignBit());
    EXPECT_TRUE(TextToNumber("-,", ',').SignBit());
}

TEST(TextToNumber, rejectsWithTheWholeTextInTheMessage) {
    struct Row {
        const char* name;
        std::string text; // with "," as separator
    };
    // 1E5000 fails because the exponent stops at 500 and a 0 is left over, whereas 1E4999 is read
    // in full (499, then 4999) and fails on range. INF and NAN are refused although NumberToText
    // writes them, so those outputs do not read back.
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
        {"longer than a field takes, once cut to zeros",
         "0," + std::string(fields::kLongestFieldText, '0') + "1"},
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
            // The swap keeps a row wrong for both locales: 0.5 is refused with the comma as
            // separator, and becomes 0,5 when the point is the separator.
            const std::string text = separator == ',' ? row.text : SwapSeparators(row.text);
            EXPECT_FALSE(CheckDelayText(text, separator)) << row.name;
            // CheckDelayText can also refuse a valid number that is no usable delay, so its answer
            // alone does not prove that the text is malformed; the exception does.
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
    // The length of 4 takes in the NUL; without it the string would end at "1,5", which is a valid
    // number.
    const std::string text("1,5\0", 4);
    EXPECT_FALSE(CheckDelayText(text, ','));
    EXPECT_THROW(TextToNumber(text, ','), EConvertError);
}

TEST(TextToNumber, tenThousandDigitsStillGiveTheNearestValue) {
    const std::string thirds = "0," + std::string(10000, '3');
    EXPECT_PRED2(SameBits, TextToNumber(thirds, ','), Near(1.0L / 3));
    const std::string oneText = "1," + std::string(10000, '0');
    EXPECT_PRED2(SameBits, TextToNumber(oneText, ','), one);
    // The 1 stands at 10^-5001, and the exponent brings it to 10^-2. Digits and exponent have to
    // be combined before rounding, since 10^-5001 by itself is below the extended range and would
    // become zero.
    const std::string hundredth = "0," + std::string(5000, '0') + "1E4999";
    EXPECT_PRED2(SameBits, TextToNumber(hundredth, ','), Near(0.01L));
    const std::string tiny = "0," + std::string(9999, '0') + "1";
    EXPECT_PRED2(SameBits, TextToNumber(tiny, ','), Extended());
    // The last of 20,000 digits decides between the two neighbours of a halfway point.
    const std::string halfway = "1,0000000000000000000542101086242752217003726400434970855712890625";
    // These texts are over 20,000 characters long, so kLongestFieldText must stay above that for
    // them to be read. Zeros after the tie leave it a tie, which goes to even; a reader that drops
    // far digits still has to remember whether one of them was nonzero.
    EXPECT_PRED2(SameBits, TextToNumber(halfway + std::string(20000, '0'), ','), one);
    EXPECT_PRED2(SameBits, TextToNumber(halfway + std::string(20000, '0') + "1", ','), oneUp);
}

TEST(TextToNumber, givesTheNearestExtendedValue) {
    // Up to 18 digits with powers of ten up to 27 either way, and longer texts over the whole range.
    std::mt19937_64 random(7);
    // Draws from the test's single seeded generator, so the order of the calls decides the texts.
    // Leading zeros can occur.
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
    // Eighteen digits fit a 64-bit significand, and 10^27 is exact in extended because 5^27 is
    // below 2^64. The second range has more digits than a significand holds, and its exponents
    // reach into overflow at one end and the subnormals at the other.
    for (const Range range : {Range{18, 27}, Range{40, 4950}}) {
        std::uniform_int_distribution<int> counts(1, range.maxDigits);
        std::uniform_int_distribution<int> exponents(-range.maxExponent, range.maxExponent);
        for (int i = 0; i < 1000; ++i) {
            const std::string digits = digitsOf(counts(random));
            // Appended rather than added to a literal: GCC 12 at -O3 warns falsely about the latter.
            const std::string exponent = std::string(1, 'E').append(std::to_string(exponents(random)));
            // Half the digits go before the separator, rounded down: five digits split as 12,345,
            // and a single digit gives a text that starts with the separator. The fraction also
            // shifts the power of ten, so 18 digits with E-27 are an integer times 10^-36.
            const std::size_t split = digits.size() / 2;
            const std::string text = digits.substr(0, split) + "," + digits.substr(split) + exponent;
            const std::string reference = digits.substr(0, split) + "." + digits.substr(split) + exponent;
            const std::optional<Extended> expected = ReferenceRead(reference);
            if (!expected) {
                continue; // a tie in the wider long double, which cannot judge it
            }
            // Out of range, the reference gives infinity where TextToNumber throws, so this case
            // has to be settled before the comparison below.
            if (expected->IsInfinity()) {
                EXPECT_FALSE(CheckDelayText(text, ',')) << text;
                continue;
            }
            ASSERT_PRED2(SameBits, TextToNumber(text, ','), *expected) << text;
        }
    }
}

TEST(TextToNumber, fifteenDigitTextsComeBackUnchanged) {
    // Each text is already in the form NumberToText chooses, since 1E-4 would come back as 0,0001.
    // Extended holds at least 18 decimal digits at full precision, so fifteen survive the trip.
    // The last text lies just under the smallest normal value, where a single bit of precision is
    // lost.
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
    for (int i = 0; i < 1000; ++i) {
        const std::string text = NumberToText(RandomNormal(random), ',');
        // Only the text has to be stable. The number read back usually differs from the random
        // one, because fifteen digits cannot carry a 64-bit significand.
        ASSERT_EQ(NumberToText(TextToNumber(text, ','), ','), text);
    }
}

} // namespace
