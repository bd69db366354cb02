// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/big_uint.h"
#include "fields/fields.h"
#include "fields/parsing.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fields {

namespace {

// The binary layout of the extended format.
constexpr int kMantissaBits = 64;
constexpr std::int64_t kLowestNormalExponent = -16382; // of the leading bit
constexpr std::int64_t kHighestExponent = 16383;
constexpr std::int64_t kSubnormalUnitExponent = kLowestNormalExponent - (kMantissaBits - 1); // 2^-16445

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

// Follows the grammar: spaces, sign, digits, separator and digits, exponent, spaces.
std::optional<Decimal> Scan(std::string_view text, char separator) {
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    Decimal number;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        number.negative = text[pos] == '-';
        ++pos;
    }

    bool dropped = false; // a non-zero digit beyond maxSignificantDigits
    bool anyDigit = false;
    const auto takeDigit = [&](char c, bool fraction) {
        anyDigit = true;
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
    };
    for (; pos < end && IsDigit(text[pos]); ++pos) {
        takeDigit(text[pos], false);
    }
    bool separatorSeen = false;
    if (pos < end && text[pos] == separator) {
        separatorSeen = true;
        ++pos;
        for (; pos < end && IsDigit(text[pos]); ++pos) {
            takeDigit(text[pos], true);
        }
    }
    // A lone separator reads as zero.
    if (!anyDigit && !separatorSeen) {
        return std::nullopt;
    }

    if (pos < end && (text[pos] == 'E' || text[pos] == 'e')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        if (pos == end || !IsDigit(text[pos])) {
            return std::nullopt;
        }
        // Digits are read only while the exponent is below 500; one left over fails the end test below.
        std::int64_t exponent = 0;
        for (; pos < end && IsDigit(text[pos]) && exponent < 500; ++pos) {
            exponent = exponent * 10 + (text[pos] - '0');
        }
        number.exponent += negativeExponent ? -exponent : exponent;
    }

    while (pos < end && text[pos] == ' ') {
        ++pos;
    }
    if (pos != end) {
        return std::nullopt;
    }

    if (dropped) {
        // Stands for the dropped digits: only their being non-zero matters.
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
    return number;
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

    // value = numerator / denominator × 2^exponent
    detail::BigUint numerator = detail::BigUint::FromDecimalDigits(digits);
    detail::BigUint denominator(1);
    if (exponent >= 0) {
        numerator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(exponent));
    } else {
        denominator.MultiplyByPowerOfFive(static_cast<std::uint64_t>(-exponent));
    }

    // Scale by 2^shift so that the quotient has exactly 64 bits.
    std::int64_t shift = kMantissaBits + static_cast<std::int64_t>(denominator.BitLength()) -
                         static_cast<std::int64_t>(numerator.BitLength());
    if (shift >= 0) {
        numerator.ShiftLeft(static_cast<std::size_t>(shift));
    } else {
        denominator.ShiftLeft(static_cast<std::size_t>(-shift));
    }
    detail::BigUint divisor = denominator;
    divisor.ShiftLeft(kMantissaBits);
    if (numerator.Compare(divisor) >= 0) {
        denominator.ShiftLeft(1);
        shift -= 1;
    }

    std::uint64_t quotient = detail::DivideWithSmallQuotient(numerator, denominator);
    // The remainder against half the denominator: below, at or above the halfway point.
    const bool inexact = !numerator.IsZero();
    numerator.ShiftLeft(1);
    const int againstHalf = numerator.Compare(denominator);

    std::int64_t binaryExponent = exponent - shift; // quotient × 2^binaryExponent
    if (binaryExponent + (kMantissaBits - 1) >= kLowestNormalExponent) {
        if (againstHalf > 0 || (againstHalf == 0 && (quotient & 1) != 0)) {
            ++quotient;
            if (quotient == 0) {
                quotient = std::uint64_t{1} << (kMantissaBits - 1);
                ++binaryExponent;
            }
        }
        if (binaryExponent + (kMantissaBits - 1) > kHighestExponent) {
            return std::nullopt;
        }
        const std::int64_t biased = binaryExponent + (kMantissaBits - 1) + Extended::kExponentBias;
        return Extended::FromBits(static_cast<std::uint16_t>(biased), quotient);
    }

    // Subnormal: only multiples of 2^-16445 remain.
    const std::int64_t droppedBits = kSubnormalUnitExponent - binaryExponent;
    if (droppedBits > kMantissaBits) {
        return Extended(); // below half the smallest subnormal
    }
    std::uint64_t kept = 0;
    std::uint64_t rest = quotient;
    if (droppedBits < kMantissaBits) {
        kept = quotient >> droppedBits;
        rest = quotient & ((std::uint64_t{1} << droppedBits) - 1);
    }
    const std::uint64_t half = std::uint64_t{1} << (droppedBits - 1);
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) {
        ++kept;
    }
    // Rounding up into the integer bit gives the smallest normal value, whose biased exponent is 1.
    return Extended::FromBits((kept & Extended::kIntegerBit) != 0 ? 1 : 0, kept);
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

    // A subnormal has the scale of the lowest normal exponent.
    const std::int64_t biased = value.BiasedExponent() == 0 ? 1 : value.BiasedExponent();
    LeadingDigits lead =
        ExactLeadingDigits(value.Significand(), biased - Extended::kExponentBias - (kMantissaBits - 1));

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
