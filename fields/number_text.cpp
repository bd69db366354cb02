// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/big_uint.h"
#include "fields/extended.h"
#include "fields/fields.h"
#include "fields/parsing.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fields {

namespace {

// Decimal exponents past which a text is beyond the range or below half the smallest subnormal.
constexpr std::int64_t kOverflowDecimalExponent = 4933;   // 10^4933 > largest extended, about 1.19e4932
constexpr std::int64_t kUnderflowDecimalExponent = -4952; // 10^-4952 < 2^-16446, about 1.8e-4951

// The halfway points between neighbouring extended values have at most about 11,515 significant digits;
// digits beyond this many can only tip the rounding through whether any of them is non-zero.
constexpr std::size_t kMaxSignificantDigits = 12000;

// A decimal number digits × 10^exponent, digits without leading or trailing zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The steps of Scan each take what they read off the front of rest.

void SkipSpaces(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
}

// An optional "+" or "-"; true for "-".
bool TakeSign(std::string_view& rest) {
    if (rest.empty() || (rest.front() != '+' && rest.front() != '-')) {
        return false;
    }
    const bool negative = rest.front() == '-';
    rest.remove_prefix(1);
    return negative;
}

// One digit of the mantissa. Leading zeros are not kept, nor digits past kMaxSignificantDigits, of which only
// whether one is non-zero is noted in dropped; the exponent follows so that the value stays the same.
void TakeDigit(char c, bool fraction, Decimal& number, bool& dropped) {
    if (number.digits.empty() && c == '0') {
        // A leading zero only shifts the fraction.
        number.exponent -= fraction ? 1 : 0;
        return;
    }
    if (number.digits.size() < kMaxSignificantDigits) {
        number.digits.push_back(c);
        number.exponent -= fraction ? 1 : 0;
        return;
    }
    dropped = dropped || c != '0';
    number.exponent += fraction ? 0 : 1;
}

// Digits, then optionally the separator and more digits; false when there is neither a digit nor the
// separator.
bool TakeMantissa(std::string_view& rest, char separator, Decimal& number, bool& dropped) {
    bool anyDigit = false;
    const auto takeDigits = [&](bool fraction) {
        for (; !rest.empty() && IsDigit(rest.front()); rest.remove_prefix(1)) {
            anyDigit = true;
            TakeDigit(rest.front(), fraction, number, dropped);
        }
    };
    takeDigits(false);
    if (rest.empty() || rest.front() != separator) {
        return anyDigit;
    }
    rest.remove_prefix(1);
    takeDigits(true);
    return true; // a lone separator reads as zero
}

// An optional "E" or "e" with an optional sign and digits, added to exponent; false when the letter has no
// digits.
bool TakeExponent(std::string_view& rest, std::int64_t& exponent) {
    if (rest.empty() || (rest.front() != 'E' && rest.front() != 'e')) {
        return true;
    }
    rest.remove_prefix(1);
    const bool negative = TakeSign(rest);
    if (rest.empty() || !IsDigit(rest.front())) {
        return false;
    }
    // Digits are read only while the exponent is below 500; one left over fails the end test after this.
    std::int64_t value = 0;
    for (; !rest.empty() && IsDigit(rest.front()) && value < 500; rest.remove_prefix(1)) {
        value = value * 10 + (rest.front() - '0');
    }
    exponent += negative ? -value : value;
    return true;
}

// Drops the trailing zeros, or lets one last "1" stand for dropped digits of which some were non-zero: only
// their being non-zero matters. Zero gets the exponent 0.
void Shorten(Decimal& number, bool dropped) {
    if (dropped) {
        number.digits.push_back('1');
        number.exponent -= 1;
    } else {
        while (!number.digits.empty() && number.digits.back() == '0') {
            number.digits.pop_back();
            number.exponent += 1;
        }
    }
    if (number.digits.empty()) {
        number.exponent = 0;
    }
}

// Follows the grammar: spaces, sign, digits, separator and digits, exponent, spaces.
std::optional<Decimal> Scan(std::string_view text, char separator) {
    std::string_view rest = text;
    SkipSpaces(rest);
    Decimal number;
    number.negative = TakeSign(rest);
    bool dropped = false;
    if (!TakeMantissa(rest, separator, number, dropped) || !TakeExponent(rest, number.exponent)) {
        return std::nullopt;
    }
    SkipSpaces(rest);
    if (!rest.empty()) {
        return std::nullopt;
    }
    Shorten(number, dropped);
    return number;
}

// A positive number as numerator / denominator × 2^exponent, both whole.
struct Ratio {
    detail::BigUint numerator;
    detail::BigUint denominator;
    std::int64_t exponent = 0;
};

// digits × 10^exponent exactly: the power of ten's fives go into the ratio, its twos into the exponent.
Ratio ExactRatio(const std::string& digits, std::int64_t exponent) {
    Ratio ratio{detail::BigUint::FromDecimalDigits(digits), detail::BigUint(1), exponent};
    if (exponent >= 0) {
        ratio.numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(exponent));
    } else {
        ratio.denominator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-exponent));
    }
    return ratio;
}

// Rescales the ratio, keeping its value, so that numerator / denominator has exactly 64 whole bits.
void ScaleToSignificand(Ratio& ratio) {
    constexpr auto kBits = static_cast<std::size_t>(Extended::kSignificandBits);
    // From the bit lengths the quotient gets 64 or 65 bits; one more halving settles which.
    const std::int64_t shift = static_cast<std::int64_t>(kBits + ratio.denominator.BitLength()) -
                               static_cast<std::int64_t>(ratio.numerator.BitLength());
    if (shift >= 0) {
        ratio.numerator.ShiftLeft(static_cast<std::size_t>(shift));
    } else {
        ratio.denominator.ShiftLeft(static_cast<std::size_t>(-shift));
    }
    ratio.exponent -= shift;
    detail::BigUint limit = ratio.denominator;
    limit.ShiftLeft(kBits);
    if (ratio.numerator.Compare(limit) >= 0) {
        ratio.denominator.ShiftLeft(1);
        ratio.exponent += 1;
    }
}

// A remainder below denominator as the word below a quotient's last bit that Extended::Nearest rounds by:
// zero, below a half, exactly a half or above it.
std::uint64_t RemainderWord(detail::BigUint& remainder, const detail::BigUint& denominator) {
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (remainder.IsZero()) {
        return 0;
    }
    remainder.ShiftLeft(1);
    const int againstHalf = remainder.Compare(denominator);
    return againstHalf < 0 ? 1 : againstHalf == 0 ? kHalf : kHalf | 1;
}

// The extended value nearest to digits × 10^exponent, ties to even; empty on overflow.
std::optional<Extended> NearestExtended(const std::string& digits, std::int64_t exponent) {
    const auto count = static_cast<std::int64_t>(digits.size());
    if (count == 0 || count + exponent <= kUnderflowDecimalExponent) {
        return Extended();
    }
    if (count - 1 + exponent >= kOverflowDecimalExponent) {
        return std::nullopt;
    }
    Ratio ratio = ExactRatio(digits, exponent);
    ScaleToSignificand(ratio);
    const std::uint64_t quotient = detail::DivideWithSmallQuotient(ratio.numerator, ratio.denominator);
    const std::uint64_t below = RemainderWord(ratio.numerator, ratio.denominator);
    const Extended nearest = Extended::Nearest(false, ratio.exponent, quotient, below);
    if (nearest.IsInfinity()) {
        return std::nullopt;
    }
    return nearest;
}

// The first 16 significant digits of |value| = mantissa × 2^exponent, truncated rather than rounded, and the
// decimal exponent of the first of them.
struct LeadingDigits {
    std::uint64_t digits = 0; // 10^15 <= digits < 10^16
    std::int64_t exponent = 0;
};

LeadingDigits ExactLeadingDigits(std::uint64_t mantissa, std::int64_t exponent) {
    constexpr std::uint64_t kSixteenDigits = 1000000000000000; // 10^15
    // floor(log10(2) × leading bit's exponent) is the decimal exponent or one below; with a few millionths
    // of error in log10(2) it may be one further off either way. Starting one below that is at most three
    // below the true decimal exponent, so that the quotient stays below 10^19 < 2^64.
    constexpr std::int64_t kLog10Of2Scaled = 1292913986; // floor(log10(2) × 2^32)
    const std::int64_t leadingBit = exponent + static_cast<std::int64_t>(std::bit_width(mantissa)) - 1;
    LeadingDigits result;
    result.exponent = ((leadingBit * kLog10Of2Scaled) >> 32) - 1;
    for (;;) {
        // digits = floor(mantissa × 2^exponent × 10^tens)
        const std::int64_t tens = 15 - result.exponent;
        const std::int64_t twos = exponent + tens;
        detail::BigUint numerator(mantissa);
        detail::BigUint denominator(1);
        if (tens >= 0) {
            numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(tens));
        } else {
            denominator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-tens));
        }
        if (twos >= 0) {
            numerator.ShiftLeft(static_cast<std::size_t>(twos));
        } else {
            denominator.ShiftLeft(static_cast<std::size_t>(-twos));
        }
        result.digits = detail::DivideWithSmallQuotient(numerator, denominator);
        if (result.digits >= kSixteenDigits) {
            break;
        }
        --result.exponent; // the estimate was high after all
    }
    // Truncating twice is truncating once: floor(floor(a) / 10) = floor(a / 10).
    while (result.digits >= 10 * kSixteenDigits) {
        result.digits /= 10;
        ++result.exponent;
    }
    return result;
}

} // namespace

namespace detail {

std::optional<Extended> ParseNumber(std::string_view text, char decimalSeparator) {
    if (text.size() > kLongestFieldText) {
        return std::nullopt;
    }
    const auto number = Scan(text, decimalSeparator);
    if (!number) {
        return std::nullopt;
    }
    const auto magnitude = NearestExtended(number->digits, number->exponent);
    if (!magnitude) {
        return std::nullopt;
    }
    // The sign comes last, so "-0" gives negative zero.
    return number->negative ? -*magnitude : *magnitude;
}

} // namespace detail

std::string NumberToText(Extended value, char decimalSeparator) {
    if (value.IsNan()) {
        return "NAN";
    }
    if (value.IsInfinity()) {
        return value.SignBit() ? "-INF" : "INF";
    }
    if (value.IsZero()) {
        return "0";
    }

    LeadingDigits lead = ExactLeadingDigits(value.Significand(), value.UnitExponent());

    // Fifteen digits, rounded up on a sixteenth digit of 5 or more.
    std::uint64_t rounded = lead.digits / 10;
    if (lead.digits % 10 >= 5) {
        ++rounded;
        if (rounded == 1000000000000000) {
            rounded = 100000000000000;
            ++lead.exponent;
        }
    }
    std::string digits = std::to_string(rounded);
    while (digits.back() == '0') {
        digits.pop_back();
    }

    std::string text = value.SignBit() ? "-" : "";
    const std::int64_t decimalExponent = lead.exponent;
    if (decimalExponent >= -4 && decimalExponent < 15) {
        if (decimalExponent < 0) {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-decimalExponent - 1), '0');
            text += digits;
        } else {
            const auto whole = static_cast<std::size_t>(decimalExponent + 1);
            if (digits.size() <= whole) {
                text += digits;
                text.append(whole - digits.size(), '0');
            } else {
                text += digits.substr(0, whole);
                text += decimalSeparator;
                text += digits.substr(whole);
            }
        }
        return text;
    }
    text += digits.front();
    if (digits.size() > 1) {
        text += decimalSeparator;
        text += digits.substr(1);
    }
    text += 'E';
    if (decimalExponent < 0) {
        text += '-';
    }
    text += std::to_string(decimalExponent < 0 ? -decimalExponent : decimalExponent);
    return text;
}

Extended TextToNumber(const std::string& text, char decimalSeparator) {
    if (const auto value = detail::ParseNumber(text, decimalSeparator)) {
        return *value;
    }
    throw EConvertError("'" + text + "' is not a valid floating point value");
}

} // namespace fields
