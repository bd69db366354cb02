// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"
#include "separators.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using fields::CheckDelayText;
using fields::CheckIntegerText;
using fields::EConvertError;
using fields::NormalizeDelayText;
using fields::SpinDelayText;
using fields::SpinDirection;
using fields::SpinIntegerText;
using fields_test::SwapSeparators;

// Pins down how the text of delay and integer fields may change: the up and down arrows, the
// replacement of a foreign decimal separator, and the check made on leaving a field. The functions
// take the text and, for delays, the locale's separator, and return new text or a verdict, so the
// tests are mostly tables of before and after. Rejected text makes the arrow functions throw
// EConvertError with a message that quotes it. A step that cannot be taken returns the text
// exactly as typed, spaces and notation included.
TEST(SpinDelayText, stepsByATenthAndNeverDownToZero) {
    struct Row {
        const char* name;
        const char* before; // with "," as separator
        SpinDirection direction;
        const char* after;
    };
    const Row rows[] = {
        {"at or below a tenth stays", "0,01", SpinDirection::Down, "0,01"},
        {"a tenth itself stays", "0,1", SpinDirection::Down, "0,1"},
        {"just above a tenth", "0,11", SpinDirection::Down, "0,01"},
        {"above a tenth lands above zero", "0,15", SpinDirection::Down, "0,05"},
        {"no rounding residue", "0,3", SpinDirection::Down, "0,2"},
        {"negative stays", "-1", SpinDirection::Down, "-1"},
        {"zero up", "0", SpinDirection::Up, "0,1"},
        {"negative up", "-1", SpinDirection::Up, "-0,9"},
        {"up to the longest the timer runs", "4294967,195", SpinDirection::Up, "4294967,295"},
        {"up stops below the longest", "4294967,2", SpinDirection::Up, "4294967,2"},
        {"longer than the timer runs stays", "1e20", SpinDirection::Up, "1e20"},
        {"longer than the timer runs steps down", "4294967,4", SpinDirection::Down, "4294967,3"},
        {"unchanged text keeps its form", " 0,05 ", SpinDirection::Down, " 0,05 "},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SpinDelayText(row.before, row.direction, ','), row.after) << row.name;
        // The same row runs again with its separators swapped and '.' as the locale's own, so one
        // table covers both kinds of locale.
        EXPECT_EQ(SpinDelayText(SwapSeparators(row.before), row.direction, '.'), SwapSeparators(row.after))
            << row.name << ", separator '.'";
    }
}

// Each result is fed back in as the next input, so a rounding residue left by one step would show
// up in the following texts.
TEST(SpinDelayText, repeatedStepsKeepTheFieldClean) {
    std::string text = "0,01";
    for (const char* expected : {"0,11", "0,21", "0,31"}) {
        text = SpinDelayText(text, SpinDirection::Up, ',');
        EXPECT_EQ(text, expected);
    }
    // The last two expectations are equal on purpose: 0,01 is not above a tenth, so a further step
    // down leaves it alone.
    for (const char* expected : {"0,21", "0,11", "0,01", "0,01"}) {
        text = SpinDelayText(text, SpinDirection::Down, ',');
        EXPECT_EQ(text, expected);
    }
}

TEST(SpinDelayText, rejectedTextRaisesTheFloatingPointMessage) {
    try {
        // With a comma as separator the point is not accepted. The arrow does not normalise the
        // text first, so it has to raise the error.
        SpinDelayText("0.5", SpinDirection::Up, ',');
        // Reached only when nothing was thrown; without it a missing exception would let the test
        // pass.
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "'0.5' is not a valid floating point value");
    }
}

TEST(SpinIntegerText, stepsByOneAndStopsAtTheGuardAndTheEnds) {
    struct Row {
        const char* name;
        const char* before;
        SpinDirection direction;
        // The step down is taken only from values above the guard: with 1, the text 2 becomes 1,
        // while 1, 0 and -5 stay. It does not hold back the step up. When empty, only the end of
        // the 32-bit range stops the way down.
        std::optional<std::int32_t> guard;
        const char* after;
    };
    const std::optional<std::int32_t> none;
    // A step that is taken rewrites the number as plain decimal, so $1F, which is 31, becomes 32
    // and +7 becomes 6. A step that is refused keeps the typed form, as $7FFFFFFF shows at the top
    // of the range.
    const Row rows[] = {
        {"step down to negative", "0", SpinDirection::Down, none, "-1"},
        {"step stops at the bottom instead of wrapping", "-2147483648", SpinDirection::Down, none,
         "-2147483648"},
        {"stops at the top instead of wrapping", "2147483647", SpinDirection::Up, none, "2147483647"},
        {"up to the top", "2147483646", SpinDirection::Up, none, "2147483647"},
        {"unchanged at the top keeps its form", "$7FFFFFFF", SpinDirection::Up, none, "$7FFFFFFF"},
        {"size down to the guard", "2", SpinDirection::Down, 1, "1"},
        {"size at the guard stays", "1", SpinDirection::Down, 1, "1"},
        {"size zero stays", "0", SpinDirection::Down, 1, "0"},
        {"size negative stays", "-5", SpinDirection::Down, 1, "-5"},
        {"unchanged text keeps its form", " +1", SpinDirection::Down, 1, " +1"},
        {"size up", "170", SpinDirection::Up, 1, "171"},
        {"hex comes back decimal", "$1F", SpinDirection::Up, none, "32"},
        {"plus sign comes back plain", "+7", SpinDirection::Down, 1, "6"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SpinIntegerText(row.before, row.direction, row.guard), row.after) << row.name;
    }
}

TEST(SpinIntegerText, rejectedTextRaisesTheIntegerMessage) {
    // All four combinations of direction and guard must fail alike, so neither may bypass the
    // reading of the text.
    for (const auto direction : {SpinDirection::Up, SpinDirection::Down}) {
        for (const auto guard : {std::optional<std::int32_t>{}, std::optional<std::int32_t>{1}}) {
            try {
                SpinIntegerText("abc", direction, guard);
                ADD_FAILURE() << "accepted";
            } catch (const EConvertError& error) {
                EXPECT_STREQ(error.what(), "'abc' is not a valid integer value");
            }
        }
    }
}

TEST(NormalizeDelayText, firstForeignSeparatorBecomesTheLocalesOwn) {
    struct Row {
        const char* name;
        char separator;
        const char* before;
        const char* after;
    };
    // Only the first separator that is not the locale's own is replaced, wherever it stands. In
    // 1,2.3 the comma is already right, so the point after it changes and the result is 1,2,3,
    // with no check that this is a number.
    const Row rows[] = {
        {"comma locale: point becomes comma", ',', "0.5", "0,5"},
        {"comma locale: only the first point", ',', "1.2.3", "1,2.3"},
        {"comma locale: the first point even after a comma", ',', "1,2.3", "1,2,3"},
        {"comma locale: nothing to change", ',', "12", "12"},
        {"comma locale: empty", ',', "", ""},
        {"comma locale: other characters untouched", ',', "a.b.", "a,b."},
        {"point locale: comma becomes point", '.', "0,5", "0.5"},
        {"point locale: point stays", '.', "0.5", "0.5"},
        {"point locale: only the first comma", '.', "1,2,3", "1.2,3"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(NormalizeDelayText(row.before, row.separator), row.after) << row.name;
    }
}

TEST(NormalizeDelayText, leavingTheDelayFieldAcceptsEitherSeparator) {
    // What leaving the field decides: normalise, then check.
    struct Row {
        const char* name;
        char separator;
        const char* text;
        bool accepted;
    };
    // Normalising mends one foreign separator at most. 1.2.3 becomes 1,2.3 in a comma locale and
    // is still refused, and 1.2,3 in a point locale becomes 1.2.3 and is refused as well. The last
    // row is a well-formed number but lies past the longest delay, 4294967.295.
    const Row rows[] = {
        {"comma locale, typed with a point", ',', "0.5", true},
        {"comma locale, typed with a comma", ',', "0,5", true},
        {"comma locale, two points", ',', "1.2.3", false},
        {"comma locale, empty", ',', "", false},
        {"point locale, typed with a point", '.', "0.5", true},
        {"point locale, typed with a comma", '.', "0,5", true},
        {"point locale, whole number", '.', "2", true},
        {"point locale, a point and a comma", '.', "1.2,3", false},
        {"too large for a double", ',', "1e400", false},
        {"longer than the timer runs, typed with a point", ',', "4294967.297", false},
    };
    for (const Row& row : rows) {
        // The order matters: the check gets text whose first foreign separator has already been
        // changed, which is why 0.5 passes in a comma locale.
        EXPECT_EQ(CheckDelayText(NormalizeDelayText(row.text, row.separator), row.separator), row.accepted)
            << row.name;
    }
}

TEST(CheckIntegerText, leavingAnIntegerField) {
    // Spaces are allowed before the number but not after it.
    EXPECT_TRUE(CheckIntegerText(" 12"));
    EXPECT_FALSE(CheckIntegerText("12 "));
    EXPECT_TRUE(CheckIntegerText("$1F"));
    EXPECT_TRUE(CheckIntegerText("0x1F"));
    // One past the largest 32-bit value is refused, while the same digits with a minus sign are
    // the smallest value and pass.
    EXPECT_FALSE(CheckIntegerText("2147483648"));
    EXPECT_TRUE(CheckIntegerText("-2147483648"));
    EXPECT_FALSE(CheckIntegerText(""));
}

} // namespace
