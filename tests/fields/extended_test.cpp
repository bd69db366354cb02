// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "extended_reference.h"
#include "fields/extended.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>

#include <gtest/gtest.h>

namespace {

using fields::Extended;
using fields_test::infinity;
using fields_test::largestExtended;
using fields_test::Near;
using fields_test::NearestExtended;
using fields_test::one;
using fields_test::oneUp;
using fields_test::oneUpTwice;
using fields_test::SameBits;
using fields_test::smallestNormal;
using fields_test::smallestSubnormal;
using fields_test::ToLongDouble;

// Checks an 80-bit extended number type in two ways. Tables of hand-worked rows fix the edge
// cases: ties, carries, subnormals, overflow, NaN choice, conversion to double and rounding to a
// 64-bit integer. A seeded random loop then runs the same operations on generated operands and on
// the C library's long double, and compares the two. Operands are mostly built from raw bits, and
// results are mostly compared by bits rather than by ==, so that the sign of a zero and the
// payload of a NaN count as part of the answer.
constexpr Extended defaultNan = Extended::FromBits(0xFFFF, 0xC000000000000000);

// The first word holds the sign in bit 15 and the exponent biased by 16383. The significand
// carries its leading bit explicitly, so one is (16383, 0x8000000000000000) and 1.5 is (16383,
// 0xC000000000000000).
Extended Bits(std::uint16_t signAndExponent, std::uint64_t significand) {
    return Extended::FromBits(signAndExponent, significand);
}

// Values over the whole range: any exponent, subnormals, the largest finite values, neighbours of one, and
// pairs whose sum or product lies exactly halfway between two extended values.
class ValueSource {
public:
    // The same seed repeats the same values within one build. Between compilers they may differ,
    // because several calls below draw twice in one argument list, whose order of evaluation C++
    // leaves open.
    explicit ValueSource(std::uint64_t seed) : random_(seed) {}

    // Half of the draws fall to the default branch and a sixth to each special one. No branch
    // makes an infinity, a NaN or a pattern that lacks its integer bit, so callers can compare
    // results as ordinary numbers.
    Extended Any() {
        switch (random_() % 6) {
        case 0: // subnormal
            // A shift of at least one clears the integer bit, which exponent 0 needs to be a true
            // subnormal. The varying shift gives significands of many lengths; at 63 a single
            // random bit is left, so zeros turn up too.
            return Bits(Sign(), random_() >> (1 + random_() % 63));
        case 1: // the top of the range
            // The complement of a number from 0 to 15 has its upper 60 bits set, and the exponent
            // is 0x7FFC to 0x7FFE, so sums and products here often overflow or carry.
            return Bits(Sign() | static_cast<std::uint16_t>(0x7FFE - random_() % 3), ~(random_() >> 60));
        case 2: // near one, where the delay lives
            // Exponents run from 2^-40 to 2^39. The integer bit is forced on, since a normal
            // exponent without it would be an unsupported pattern.
            return Bits(Sign() | static_cast<std::uint16_t>(16383 - 40 + random_() % 80),
                        Extended::kIntegerBit | random_());
        default:
            // The exponent stays within 1 to 0x7FFE, leaving out 0 for subnormals and 0x7FFF for
            // infinities and NaNs.
            return Bits(Sign() | static_cast<std::uint16_t>(1 + random_() % 0x7FFE),
                        Extended::kIntegerBit | random_());
        }
    }

    // b is half a last place of a, or an odd significand times 1.5, so that rounding meets an exact tie.
    std::pair<Extended, Extended> TieForSum() {
        const Extended a = Any();
        // The last place of a is 63 exponents below its leading bit, so a lone integer bit 64
        // below is half of it. An exponent of 64 or less has no room for that: it becomes 0, and b
        // is then a pseudo-denormal instead of a tie.
        const auto exponent =
            static_cast<std::uint16_t>(a.BiasedExponent() > 64 ? a.BiasedExponent() - 64 : 0);
        return {a, Bits(static_cast<std::uint16_t>(Sign() | exponent), Extended::kIntegerBit)};
    }
    // Multiplying by 1.5 is multiplying by 3 and halving. For example 0x8000000000000001 times 3
    // is 0x18000000000000003, whose 65 bits end in a one, so the 64-bit result lies halfway
    // between 0xC000000000000001 and 0xC000000000000002.
    std::pair<Extended, Extended> TieForProduct() {
        // An odd significand below 2^65 / 3 times 1.5 has 65 bits, the last one set.
        const std::uint64_t odd = (Extended::kIntegerBit | (random_() % 0x2AAAAAAAAAAAAAAA)) | 1;
        const auto exponent = static_cast<std::int64_t>(1 + random_() % 0x7FFE);
        // The other factor's exponent spreads the product over the whole range, most of it normal.
        const std::int64_t offset = static_cast<std::int64_t>(random_() % 32768) - 16384;
        // The two biased exponents add up to 2 * 16383 + offset, which puts the product near
        // 2^offset. With exponent 1 and offset 16383 the sum would ask for 49148, so the clamp
        // keeps the factor itself a normal number.
        const std::int64_t otherExponent = std::clamp<std::int64_t>(2 * 16383 - exponent + offset, 1, 0x7FFE);
        return {Bits(Sign() | static_cast<std::uint16_t>(exponent), odd),
                Bits(Sign() | static_cast<std::uint16_t>(otherExponent), 0xC000000000000000)};
    }

    double AnyDouble() {
        const std::uint64_t bits = random_();
        // One draw in four loses its exponent bits and keeps sign and fraction, which makes a
        // subnormal or a zero. The others use the raw bits and can be infinite or NaN, so the
        // caller has to filter NaNs.
        return std::bit_cast<double>(random_() % 4 == 0 ? bits & 0x800FFFFFFFFFFFFF : bits);
    }

private:
    // Returned in place at bit 15, ready to be or-ed with an exponent.
    std::uint16_t Sign() { return static_cast<std::uint16_t>(random_() % 2 == 0 ? 0 : Extended::kSignBit); }

    // One engine feeds every draw, so adding or removing a call to it changes all the values that
    // follow.
    std::mt19937_64 random_;
};

TEST(Extended, bitsComeBackUnchanged) {
    const Extended value = Bits(0xC00A, 0x8123456789ABCDEF);
    EXPECT_EQ(value.SignAndExponent(), 0xC00A);
    EXPECT_EQ(value.Significand(), 0x8123456789ABCDEFu);
    EXPECT_TRUE(value.SignBit());
    // 0xC00A without its sign bit is 0x400A. The significand must come through negation and Abs
    // untouched.
    EXPECT_PRED2(SameBits, -value, Bits(0x400A, 0x8123456789ABCDEF));
    EXPECT_PRED2(SameBits, value.Abs(), Bits(0x400A, 0x8123456789ABCDEF));
}

TEST(Extended, arithmeticRoundsToNearestEven) {
    struct Row {
        const char* name;
        // Held as a callable so that the arithmetic runs in the loop below. The lambdas capture
        // the local constants by reference, which is sound because those outlive the rows.
        std::function<Extended()> operation;
        Extended expected;
    };
    const Extended halfLastPlace = Bits(16383 - 64, Extended::kIntegerBit); // 2^-64, half of one's last place
    const Extended two = Bits(16384, Extended::kIntegerBit);
    const Extended three = Bits(16384, 0xC000000000000000);
    // Ties go to the even significand. Largest plus half its last place shows it: the all-ones
    // significand is odd, so the tie goes up, carries out of the top and moves exponent 0x7FFE to
    // 0x7FFF, which is infinity. Below the normal range the significand shifts instead: the
    // smallest normal times 2^-3 moves 0x8000000000000000 down to 0x1000000000000000.
    const Row rows[] = {
        {"one plus half its last place stays even", [&] { return one + halfLastPlace; }, one},
        {"one's neighbour plus half a place goes up to even", [&] { return oneUp + halfLastPlace; },
         oneUpTwice},
        {"a little more than half rounds up", [&] { return one + Bits(16383 - 64, 0x8000000000000001); },
         oneUp},
        {"carry out of the top raises the exponent",
         [&] { return Bits(16383, ~std::uint64_t{0}) + halfLastPlace; }, two},
        {"one minus its upper neighbour", [&] { return one - oneUp; },
         Bits(0x8000 | (16383 - 63), Extended::kIntegerBit)},
        {"equal values cancel to +0", [&] { return oneUp - oneUp; }, Extended()},
        {"two negative zeros sum to -0", [&] { return -Extended() + -Extended(); }, -Extended()},
        {"tie in a product goes to even",
         [&] { return Bits(16383, 0x8000000000000001) * Bits(16383, 0xC000000000000000); },
         Bits(16383, 0xC000000000000002)}, // 1.5 + 1.5 × 2^-63 lies halfway
        {"a third", [&] { return one / three; }, Bits(16381, 0xAAAAAAAAAAAAAAAB)},
        {"product below the normal range becomes subnormal",
         [&] { return smallestNormal * Bits(16383 - 3, Extended::kIntegerBit); },
         Bits(0, 0x1000000000000000)},
        {"half the smallest subnormal is a tie to zero",
         [&] { return smallestSubnormal * Bits(16382, Extended::kIntegerBit); }, Extended()},
        {"three halves of the smallest subnormal go up to two",
         [&] { return Bits(0, 3) * Bits(16382, Extended::kIntegerBit); }, Bits(0, 2)},
        {"subnormal sum carries into the normal range",
         [&] { return Bits(0, 0x7FFFFFFFFFFFFFFF) + smallestSubnormal; }, smallestNormal},
        {"overflow is infinite", [&] { return largestExtended * two; }, infinity},
        {"largest plus half its last place is infinite",
         [&] { return largestExtended + Bits(0x7FFE - 64, Extended::kIntegerBit); }, infinity},
        {"infinity minus infinity is the default NaN", [&] { return infinity - infinity; }, defaultNan},
        {"zero times infinity is the default NaN", [&] { return Extended() * infinity; }, defaultNan},
        {"zero over zero is the default NaN", [&] { return Extended() / Extended(); }, defaultNan},
        {"one over zero is infinite", [&] { return one / -Extended(); }, -infinity},
        {"a NaN operand comes back quiet", [&] { return one + Bits(0x7FFF, 0x8000000000000123); },
         Bits(0x7FFF, 0xC000000000000123)},
        {"an unsupported pattern gives the default NaN", [&] { return one * Bits(0x3FFF, 1); }, defaultNan},
        {"a pseudo-denormal reads as the smallest normal",
         [&] { return Bits(0, Extended::kIntegerBit) + Extended(); }, smallestNormal},
    };
    for (const Row& row : rows) {
        // Comparing bits tells +0 from -0 and one NaN from another, which == cannot do.
        EXPECT_PRED2(SameBits, row.operation(), row.expected) << row.name;
    }
}

// Which NaN an operation gives back when an operand is one; the same choice for every operation.
TEST(Extended, nanOperandsChooseTheResultAsTheProcessorDoes) {
    struct Row {
        const char* name;
        Extended a;
        Extended b;
        Extended expected;
    };
    const Extended quietNan = Bits(0x7FFF, 0xC000000000000005);
    // Bit 62 of the significand marks a NaN as quiet. Making one quiet sets that bit and keeps
    // sign and payload, so 0x8000000000000002 comes back as 0xC000000000000002.
    const Row rows[] = {
        {"of two quiet NaNs the larger significand", Bits(0x7FFF, 0xC000000000000001),
         Bits(0xFFFF, 0xC000000000000123), Bits(0xFFFF, 0xC000000000000123)},
        {"a quiet NaN before a signalling one with a larger significand", Bits(0x7FFF, 0x8000000000000456),
         Bits(0xFFFF, 0xC000000000000001), Bits(0xFFFF, 0xC000000000000001)},
        {"of two signalling NaNs the larger significand, made quiet", Bits(0xFFFF, 0x8000000000000002),
         Bits(0x7FFF, 0x8000000000000001), Bits(0xFFFF, 0xC000000000000002)},
        {"equal significands give the positive one", -quietNan, quietNan, quietNan},
        {"equal significands the other way round", quietNan, -quietNan, quietNan},
        {"a signalling NaN beside a number comes back quiet", one, Bits(0xFFFF, 0x8000000000000007),
         Bits(0xFFFF, 0xC000000000000007)},
        {"an unsupported pattern beside a NaN gives the default NaN", Bits(0x7FFF, 0xC000000000000009),
         Bits(0x7FFF, 0), defaultNan},
    };
    for (const Row& row : rows) {
        EXPECT_PRED2(SameBits, row.a + row.b, row.expected) << row.name;
        // Subtraction must not flip the sign of a NaN in b: the first row expects 0xFFFF back here
        // just as it does for addition.
        EXPECT_PRED2(SameBits, row.a - row.b, row.expected) << row.name;
        EXPECT_PRED2(SameBits, row.a * row.b, row.expected) << row.name;
        EXPECT_PRED2(SameBits, row.a / row.b, row.expected) << row.name;
    }
}

TEST(Extended, comparesAsNumbers) {
    const Extended nan = Bits(0x7FFF, 0xC000000000000000);
    EXPECT_TRUE(Extended() == -Extended());
    EXPECT_TRUE(-one < smallestSubnormal);
    EXPECT_TRUE(smallestSubnormal < smallestNormal);
    EXPECT_TRUE(largestExtended < infinity);
    EXPECT_TRUE(-infinity < -largestExtended);
    EXPECT_TRUE(oneUp > one);
    EXPECT_TRUE(-oneUp < -one);
    EXPECT_TRUE(Bits(0, Extended::kIntegerBit) == smallestNormal); // a pseudo-denormal
    // A NaN is unordered even against itself, although the bits are identical.
    EXPECT_EQ(nan <=> nan, std::partial_ordering::unordered);
    // A nonzero exponent without the integer bit is an unsupported pattern, and it compares like a
    // NaN.
    EXPECT_EQ(one <=> Bits(0x3FFF, 1), std::partial_ordering::unordered);
}

TEST(Extended, convertsToAndFromDouble) {
    struct Row {
        const char* name;
        Extended value;
        double expected;
    };
    const double largest = std::numeric_limits<double>::max();
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 is
    // exactly half. 0x8000000000000400 therefore ties down to 1.0, and one more goes up by 2^-52.
    // The largest double ends in 0x800 at exponent 0x43FE; an ending of 0xC00 is a tie that
    // carries to infinity, while 0xBFF stays finite.
    const Row rows[] = {
        {"one", one, 1.0},
        {"tenth rounds to the double's tenth", Near(0.1L), 0.1},
        {"halfway between doubles goes to even", Bits(16383, 0x8000000000000400), 1.0},
        {"above halfway goes up", Bits(16383, 0x8000000000000401), 1.0 + 0x1p-52},
        {"largest double", Extended::FromDouble(largest), largest},
        {"largest double plus half its place is infinite", Bits(0x43FE, 0xFFFFFFFFFFFFFC00),
         std::numeric_limits<double>::infinity()},
        {"just below that stays finite", Bits(0x43FE, 0xFFFFFFFFFFFFFBFF), largest},
        {"smallest subnormal double", Bits(16383 - 1074, Extended::kIntegerBit), 0x1p-1074},
        {"half the smallest subnormal double is a tie to zero", Bits(16383 - 1075, Extended::kIntegerBit),
         0.0},
        {"a little more goes up", Bits(16383 - 1075, 0x8000000000000001), 0x1p-1074},
        {"subnormal double rounds up into the normal range", Bits(16383 - 1023, ~std::uint64_t{0}),
         0x1p-1022},
        {"far below is zero with its sign", -smallestSubnormal, -0.0},
        {"infinity", infinity, std::numeric_limits<double>::infinity()},
    };
    for (const Row& row : rows) {
        // Compared as bits, because -0.0 == 0.0 would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(row.value.ToDouble()),
                  std::bit_cast<std::uint64_t>(row.expected))
            << row.name;
    }
    // The extended exponent reaches far below that of a double, so a subnormal double becomes a
    // normal extended value with its integer bit set.
    EXPECT_PRED2(SameBits, Extended::FromDouble(0x1p-1074), Bits(16383 - 1074, Extended::kIntegerBit));
    EXPECT_PRED2(SameBits, Extended::FromDouble(-0.0), -Extended());
    // The 52 fraction bits move up by 11 places, so payload 1 becomes 0x800, and the quiet bit is
    // added on the way.
    EXPECT_PRED2(SameBits, Extended::FromDouble(std::bit_cast<double>(std::uint64_t{0x7FF0000000000001})),
                 Bits(0x7FFF, 0xC000000000000800)); // a signalling NaN comes in quiet
}

TEST(Extended, roundsToWholeNumbersHalfToEven) {
    struct Row {
        const char* name;
        Extended value;
        // Empty when the rounded value does not fit in 64 bits or the input is no number.
        std::optional<std::int64_t> expected;
    };
    // With exponent 62 the last significand bit is worth a half. All ones is thus 2^63 - 1/2,
    // halfway between the odd 2^63 - 1 and the even 2^63, and the even one is out of range. The
    // negative end reaches one further, so -2^63 itself fits.
    const Row rows[] = {
        {"two and a half goes down to even", Near(2.5L), 2},
        {"three and a half goes up to even", Near(3.5L), 4},
        {"minus a half is zero", Near(-0.5L), 0},
        {"just above a half is one", Bits(16382, 0x8000000000000001), 1},
        {"smallest subnormal is zero", smallestSubnormal, 0},
        {"2^63 - 1 fits", Bits(16383 + 62, ~std::uint64_t{1}), std::numeric_limits<std::int64_t>::max()},
        {"2^63 - 1/2 is a tie that goes up out of range", Bits(16383 + 62, ~std::uint64_t{0}), std::nullopt},
        {"2^63 does not fit", Bits(16383 + 63, Extended::kIntegerBit), std::nullopt},
        {"-2^63 fits", Bits(0x8000 | (16383 + 63), Extended::kIntegerBit),
         std::numeric_limits<std::int64_t>::min()},
        {"infinity", infinity, std::nullopt},
        {"not a number", defaultNan, std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.value.RoundToInt64(), row.expected) << row.name;
    }
}

// Each operation against the C library's long double, rounded to the format; where long double is the 80-bit
// format this is the processor's own arithmetic, elsewhere an independent wider judge.
TEST(Extended, arithmeticAgreesWithLongDouble) {
    ValueSource values(2026);
    struct Operation {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets each row pair an
        // operation with its long double counterpart.
        Extended (*extended)(Extended, Extended);
        long double (*reference)(long double, long double);
    };
    const Operation operations[] = {
        {"+", [](Extended a, Extended b) { return a + b; },
         [](long double a, long double b) { return a + b; }},
        {"-", [](Extended a, Extended b) { return a - b; },
         [](long double a, long double b) { return a - b; }},
        {"*", [](Extended a, Extended b) { return a * b; },
         [](long double a, long double b) { return a * b; }},
        {"/", [](Extended a, Extended b) { return a / b; },
         [](long double a, long double b) { return a / b; }},
    };
    // Counts the comparisons really made, out of 80000 possible. The check after the loop keeps
    // the test from passing by skipping most of them.
    int judged = 0;
    for (int i = 0; i < 20000; ++i) {
        // A quarter of the rounds are sum ties, a quarter product ties and half free pairs.
        // Whatever its origin, a pair goes through all four operations.
        const auto [a, b] = i % 4 == 0   ? values.TieForSum()
                            : i % 4 == 1 ? values.TieForProduct()
                                         : std::pair{values.Any(), values.Any()};
        for (const Operation& operation : operations) {
            const std::optional<Extended> expected =
                NearestExtended(operation.reference(ToLongDouble(a), ToLongDouble(b)));
            if (!expected) {
                continue; // exactly halfway in the wider format, which cannot tell how it got there
            }
            ++judged;
            // The first mismatch ends the test and prints both operands, so one failure does not
            // flood the log.
            ASSERT_PRED2(SameBits, operation.extended(a, b), *expected)
                << testing::PrintToString(a) << " " << operation.name << " " << testing::PrintToString(b);
        }
        ASSERT_EQ(a <=> b, ToLongDouble(a) <=> ToLongDouble(b));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(a.ToDouble()),
                  std::bit_cast<std::uint64_t>(static_cast<double>(ToLongDouble(a))))
            << testing::PrintToString(a);
        // nearbyint follows the current rounding mode, which by default is to nearest with ties to
        // even, the rule RoundToInt64 has to match.
        const long double whole = std::nearbyint(ToLongDouble(a));
        // The range is checked before the cast, since converting an out-of-range long double to an
        // integer is undefined. The upper bound is strict because 2^63 does not fit, whereas -2^63
        // does.
        const std::optional<std::int64_t> rounded = whole >= -0x1p63L && whole < 0x1p63L
                                                        ? std::optional{static_cast<std::int64_t>(whole)}
                                                        : std::nullopt;
        ASSERT_EQ(a.RoundToInt64(), rounded) << testing::PrintToString(a);
        const double d = values.AnyDouble();
        if (!std::isnan(d)) {
            // A double that is a number fits the extended format exactly, so no halfway case can
            // leave the reference empty here.
            ASSERT_PRED2(SameBits, Extended::FromDouble(d), NearestExtended(d).value()) << d;
        }
    }
    // Most cases are judged: the wider format meets an exact tie only when the true result is one.
    EXPECT_GT(judged, 40000);
}

} // namespace
