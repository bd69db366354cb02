// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/big_uint.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace fields::detail {

// Zero leaves no limbs at all, the one form of zero that IsZero, BitLength and Compare rely on.
BigUint::BigUint(std::uint64_t value) {
    while (value != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(value));
        value >>= 32;
    }
}

// Only the first chunk may be shorter than nine digits, so each later one scales by exactly 10^9:
// "12345678901" is read as 12, then as 12 * 10^9 + 345678901. Empty text gives zero; the
// characters are not checked, so the caller must pass digits only.
BigUint BigUint::FromDecimalDigits(std::string_view digits) {
    BigUint result;
    // Nine digits at a time: 10^9 fits a limb.
    std::size_t chunk = digits.size() % 9;
    if (chunk == 0) {
        chunk = 9;
    }
    std::size_t pos = 0;
    while (pos < digits.size()) {
        std::uint32_t value = 0;
        std::uint32_t scale = 1;
        for (std::size_t i = 0; i < chunk; ++i) {
            value = value * 10 + static_cast<std::uint32_t>(digits[pos + i] - '0');
            scale *= 10;
        }
        result.MultiplyAdd(scale, value);
        pos += chunk;
        chunk = 9;
    }
    return result;
}

std::size_t BigUint::BitLength() const {
    if (limbs_.empty()) {
        return 0;
    }
    return 32 * (limbs_.size() - 1) + static_cast<std::size_t>(std::bit_width(limbs_.back()));
}

// The number of limbs can decide first only because no top limb is zero.
int BigUint::Compare(const BigUint& other) const {
    if (limbs_.size() != other.limbs_.size()) {
        return limbs_.size() < other.limbs_.size() ? -1 : 1;
    }
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        if (limbs_[i] != other.limbs_[i]) {
            return limbs_[i] < other.limbs_[i] ? -1 : 1;
        }
    }
    return 0;
}

void BigUint::MultiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
        // Cannot overflow: (2^32 - 1) * (2^32 - 1) + (2^32 - 1) is still below 2^64. With no limbs
        // yet the loop is skipped and the addend becomes the first limb.
        const std::uint64_t product = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(product);
        carry = product >> 32;
    }
    if (carry != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    Trim();
}

void BigUint::MultiplyByPowerOfFive(std::uint64_t exponent) {
    constexpr std::uint32_t kFivePow13 = 1220703125; // the largest power of five below 2^32
    for (; exponent >= 13; exponent -= 13) {
        MultiplyAdd(kFivePow13, 0);
    }
    // At most twelve fives remain, and 5^12 fits a limb. An exponent of 30 takes two rounds above
    // and leaves 5^4 = 625.
    std::uint32_t rest = 1;
    for (; exponent > 0; --exponent) {
        rest *= 5;
    }
    MultiplyAdd(rest, 0);
}

void BigUint::ShiftLeft(std::size_t bits) {
    if (limbs_.empty() || bits == 0) {
        return;
    }
    const std::size_t whole = bits / 32;
    const unsigned part = static_cast<unsigned>(bits % 32);
    // A shift by a multiple of 32 must skip this, as limb >> 32 would be undefined.
    if (part != 0) {
        std::uint32_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint32_t next = limb >> (32 - part);
            limb = (limb << part) | carry;
            carry = next;
        }
        if (carry != 0) {
            limbs_.push_back(carry);
        }
    }
    limbs_.insert(limbs_.begin(), whole, 0);
}

void BigUint::ShiftRightOne() {
    std::uint32_t carry = 0;
    // From the top down, as the lowest bit of each limb becomes the highest of the one below.
    for (std::size_t i = limbs_.size(); i-- > 0;) {
        const std::uint32_t next = limbs_[i] << 31;
        limbs_[i] = (limbs_[i] >> 1) | carry;
        carry = next;
    }
    Trim();
}

void BigUint::Subtract(const BigUint& other) {
    assert(Compare(other) >= 0);
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
        // In 64 bits, because a full limb plus the borrow reaches 2^32.
        const std::uint64_t subtrahend =
            std::uint64_t{i < other.limbs_.size() ? other.limbs_[i] : 0} + borrow;
        borrow = std::uint64_t{limbs_[i]} < subtrahend ? 1 : 0;
        limbs_[i] = static_cast<std::uint32_t>((std::uint64_t{borrow} << 32) + limbs_[i] - subtrahend);
        // With no borrow and no limbs left in other, the higher limbs stay as they are.
        if (borrow == 0 && i + 1 >= other.limbs_.size()) {
            break;
        }
    }
    Trim();
}

// Binary long division; the denominator must not be zero. Before each step numerator is below
// twice divisor, so one subtraction per bit is enough. For 7 / 2, bit 1 takes off 4 and bit 0
// takes off 2: quotient 3, remainder 1.
std::uint64_t DivideWithSmallQuotient(BigUint& numerator, const BigUint& denominator) {
    BigUint divisor = denominator;
    divisor.ShiftLeft(63);
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
        if (numerator.Compare(divisor) >= 0) {
            numerator.Subtract(divisor);
            quotient |= std::uint64_t{1} << bit;
        }
        divisor.ShiftRightOne();
    }
    assert(numerator.Compare(denominator) < 0);
    return quotient;
}

void BigUint::Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) {
        limbs_.pop_back();
    }
}

} // namespace fields::detail
