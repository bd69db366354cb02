// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "fields/extended.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Non-throwing cores of the two parsers, for the checks that only need a yes or no.
namespace fields::detail {

std::optional<std::int32_t> ParseInteger(std::string_view text);
// Empty when the text breaks the grammar or its value lies beyond the extended range.
std::optional<Extended> ParseNumber(std::string_view text, char decimalSeparator);

} // namespace fields::detail
