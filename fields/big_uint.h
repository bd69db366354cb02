// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fields::detail {

// Unsigned integer of any size, just what exact decimal-to-binary conversion needs.
class BigUint {
public:
    BigUint() = default;
    explicit BigUint(std::uint64_t value);

    // Reads a run of ASCII decimal digits.
    static BigUint FromDecimalDigits(std::string_view digits);

    bool IsZero() const { return limbs_.empty(); }
    std::size_t BitLength() const;
    // -1, 0 or 1 as *this is below, equal to or above other.
    int Compare(const BigUint& other) const;

    void MultiplyAdd(std::uint32_t factor, std::uint32_t addend);
    void MultiplyByPowerOfFive(std::uint64_t exponent);
    void ShiftLeft(std::size_t bits);
    void ShiftRightOne();
    // Requires *this >= other.
    void Subtract(const BigUint& other);

private:
    void Trim();

    std::vector<std::uint32_t> limbs_; // least significant first, no zero limb on top
};

// floor(numerator / denominator) for a quotient below 2^64; numerator is left holding the remainder.
std::uint64_t DivideWithSmallQuotient(BigUint& numerator, const BigUint& denominator);

} // namespace fields::detail
