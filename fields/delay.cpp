// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/delay_arithmetic.h"
#include "fields/fields.h"

#include <cstdint>

namespace fields {

double DelaySecondsFromInterval(std::uint32_t intervalMs) {
    return detail::DelaySecondsFromIntervalOn<detail::Arithmetic>(intervalMs);
}

double DelaySecondsFromNumber(Extended seconds) {
    return detail::DelaySecondsFromNumberOn<detail::Arithmetic>(seconds);
}

std::uint32_t IntervalFromDelaySeconds(double seconds) {
    return detail::IntervalFromDelaySecondsOn<detail::Arithmetic>(seconds);
}

} // namespace fields
