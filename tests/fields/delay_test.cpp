// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "extended_reference.h"
#include "fields/fields.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using fields::DelaySecondsFromInterval;
using fields::DelaySecondsFromNumber;
using fields::EInvalidOp;
using fields::EOverflow;
using fields::Extended;
using fields::IntervalFromDelaySeconds;
using fields::NumberToText;
using fields::TextToNumber;

// What "Ok" and the main window do with the delay field's text.
std::uint32_t IntervalFromText(const std::string& text) {
    // The text passes through three forms: an extended number, a double of seconds, then whole
    // milliseconds. Rounding happens at each narrowing, and an EOverflow or EInvalidOp from any
    // step reaches the caller.
    return IntervalFromDelaySeconds(DelaySecondsFromNumber(TextToNumber(text, ',')));
}

TEST(Delay, defaultIntervalShowsAHundredth) {
    // The double nearest 0.01 is about 0.01000000000000000021, so the short text also shows that
    // the digits beyond a double's precision are dropped.
    EXPECT_EQ(NumberToText(Extended::FromDouble(DelaySecondsFromInterval(10)), ','), "0,01");
}

TEST(Delay, okTurnsTheFieldIntoAnInterval) {
    struct Row {
        const char* name;
        const char* text;
        std::uint32_t interval;
    };
    // Halves that binary holds exactly go to the even neighbour. 0.0005 is stored slightly too
    // large, and its product with 1000 must keep more precision than a double: rounded to a double
    // it would be exactly 0.5, a tie that goes to 0 instead of 1.
    const Row rows[] = {
        {"one and a half seconds", "1,5", 1500},
        {"exact half rounds to even, down", "0,0625", 62},   // 62.5
        {"exact half rounds to even, up", "0,1875", 188},    // 187.5
        {"double just above a half rounds up", "0,0005", 1}, // 0.5000000000000000104...
        {"below a half is zero", "0,0004", 0},
        {"negative below a half is zero too", "-0,0004", 0},
        {"zero", "0", 0},
        {"the longest the timer runs", "4294967,295", 4294967295}, // 2^32 - 1
        {"just below the next millisecond", "4294967,2954999", 4294967295},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IntervalFromText(row.text), row.interval) << row.name;
        // An empty optional never equals a number, so this also requires that the field accepts
        // the text.
        EXPECT_EQ(fields::UsableDelaySeconds(row.text, ','),
                  DelaySecondsFromNumber(TextToNumber(row.text, ',')))
            << row.name;
    }
}

// A long or negative delay must never reach the timer as a short one: the field refuses every delay whose
// milliseconds do not fit, where they once wrapped round to their low 32 bits.
TEST(Delay, delaysOutsideTheTimerAreRefusedNeverWrapped) {
    struct Row {
        const char* name;
        std::string text;
    };
    // 4294967,297 is 4294967297 ms, which is 2^32 + 1. -0,0625 is -62.5 ms and rounds to -62, so
    // it is refused, while -0,0004 rounds to zero and is allowed. The last text would read as a
    // plain 0 if its final digit were cut off.
    const Row rows[] = {
        {"one millisecond past the longest, once wrapped to 1 ms", "4294967,297"},
        {"rounds up past the longest", "4294967,2955"},
        {"negative, once 2^32 - 1000 ms", "-1"},
        {"a negative millisecond, once 49.7 days", "-0,001"},
        {"negative half to even", "-0,0625"},
        {"beyond 32 bits", "5e6"},
        {"largest that fits 64 bits", "9223372036854774"},
        {"beyond 64 bits", "1e16"},
        {"near the largest double", "1e308"},
        {"too large for a double", "1e400"},
        {"longer than a field takes, once cut to zeros",
         "0," + std::string(fields::kLongestFieldText, '0') + "1"},
    };
    for (const Row& row : rows) {
        // Refusal is a return value here: an exception for a text such as 1e400 would fail the
        // test.
        EXPECT_EQ(fields::UsableDelaySeconds(row.text, ','), std::nullopt) << row.name;
        EXPECT_FALSE(fields::CheckDelayText(row.text, ',')) << row.name;
    }
    // The conversion itself refuses these too, for callers that do not come through the field's
    // check.
    EXPECT_THROW(IntervalFromDelaySeconds(4294967.296), EInvalidOp);
    EXPECT_THROW(IntervalFromDelaySeconds(-0.001), EInvalidOp);
    EXPECT_THROW(IntervalFromDelaySeconds(5e6), EInvalidOp);
}

TEST(Delay, tooLargeForADoubleOverflows) {
    try {
        DelaySecondsFromNumber(TextToNumber("1e400", ','));
        ADD_FAILURE() << "accepted";
    } catch (const EOverflow& error) {
        EXPECT_STREQ(error.what(), "Floating point overflow");
    }
    // The boundary is the largest double plus half its last place, where storing would round to infinity.
    const Extended largest = Extended::FromDouble(std::numeric_limits<double>::max());
    // The largest double is 2^1024 - 2^971, so half its last place is 2^970. The sum needs 54
    // significand bits and is exact in the 64 of an extended value.
    const Extended boundary = largest + Extended::FromDouble(0x1p970);
    const Extended belowBoundary = Extended::FromBits(boundary.SignAndExponent(), boundary.Significand() - 1);
    EXPECT_EQ(DelaySecondsFromNumber(largest), std::numeric_limits<double>::max());
    EXPECT_EQ(DelaySecondsFromNumber(belowBoundary), std::numeric_limits<double>::max());
    EXPECT_EQ(DelaySecondsFromNumber(-belowBoundary), -std::numeric_limits<double>::max());
    // The largest double has an odd significand, so the tie rounds to even, away from zero, and
    // leaves the range.
    EXPECT_THROW(DelaySecondsFromNumber(boundary), EOverflow);
    EXPECT_THROW(DelaySecondsFromNumber(-boundary), EOverflow);
    EXPECT_THROW(DelaySecondsFromNumber(fields_test::infinity), EOverflow);
    EXPECT_THROW(DelaySecondsFromNumber(Extended::FromBits(0x7FFF, 0xC000000000000000)), EInvalidOp);
    // A nonzero exponent without the integer bit is no valid extended number and is refused like a
    // NaN.
    EXPECT_THROW(DelaySecondsFromNumber(Extended::FromBits(0x3FFF, 0)), EInvalidOp);
}

TEST(Delay, millisecondsBeyondSixtyFourBitsAreInvalid) {
    try {
        // 1e16 s fits a double, so the first steps pass; the 1e19 ms it makes exceed 2^63 - 1,
        // about 9.22e18.
        IntervalFromText("1e16");
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidOp& error) {
        EXPECT_STREQ(error.what(), "Invalid floating point operation");
    }
    // Doubles here are 2 apart: 9223372036854776 s is 9223372036854776000 ms, past 2^63 - 1.
    EXPECT_THROW(IntervalFromDelaySeconds(9223372036854776.0), EInvalidOp);
    EXPECT_THROW(IntervalFromDelaySeconds(-9223372036854776.0), EInvalidOp);
    EXPECT_THROW(IntervalFromDelaySeconds(std::numeric_limits<double>::infinity()), EInvalidOp);
    EXPECT_THROW(IntervalFromDelaySeconds(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
}

TEST(Delay, everyIntervalSurvivesTheTripThroughTheDialog) {
    const auto roundTrip = [](std::uint32_t interval) {
        // Near 4294967 s doubles lie 2^-30 s apart, so storing the seconds shifts the result by
        // less than a millionth of a millisecond and rounding restores the interval.
        return IntervalFromDelaySeconds(DelaySecondsFromInterval(interval));
    };
    // Every interval at both ends, and a prime stride through the rest.
    constexpr std::uint32_t edge = 1u << 20;
    for (std::uint32_t interval = 0; interval < edge; ++interval) {
        ASSERT_EQ(roundTrip(interval), interval);
        // The complement counts down from the top: 0 gives 4294967295, 1 gives 4294967294.
        ASSERT_EQ(roundTrip(~interval), ~interval);
    }
    // 4099 shares no factor with 1000, so the stride meets every possible last three digits.
    for (std::uint64_t interval = edge; interval <= 0xFFFFFFFFu - edge; interval += 4099) {
        ASSERT_EQ(roundTrip(static_cast<std::uint32_t>(interval)), interval);
    }
}

} // namespace
