// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/extended.h"

#include <compare>
#include <cstdint>
#include <optional>

namespace fields {

Extended Extended::FromDouble(double value) {
    return detail::Arithmetic::FromDouble(value);
}

double Extended::ToDouble() const {
    return detail::Arithmetic::ToDouble(*this);
}

std::optional<std::int64_t> Extended::RoundToInt64() const {
    return detail::Arithmetic::RoundToInt64(*this);
}

Extended operator+(Extended a, Extended b) {
    return detail::Arithmetic::Add(a, b);
}

Extended operator-(Extended a, Extended b) {
    return detail::Arithmetic::Subtract(a, b);
}

Extended operator*(Extended a, Extended b) {
    return detail::Arithmetic::Multiply(a, b);
}

Extended operator/(Extended a, Extended b) {
    return detail::Arithmetic::Divide(a, b);
}

std::partial_ordering operator<=>(Extended a, Extended b) {
    return detail::Arithmetic::Compare(a, b);
}

} // namespace fields
