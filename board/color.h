// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

namespace board {

// A colour as 0x00BBGGRR: red in the lowest byte, blue in the third.
using Color = std::uint32_t;

inline constexpr Color clBlack = 0x00000000;
inline constexpr Color clBlue = 0x00FF0000;
inline constexpr Color clYellow = 0x0000FFFF;

constexpr std::uint8_t RedOf(Color c) {
    return static_cast<std::uint8_t>(c & 0xFFu);
}
constexpr std::uint8_t GreenOf(Color c) {
    return static_cast<std::uint8_t>((c >> 8) & 0xFFu);
}
constexpr std::uint8_t BlueOf(Color c) {
    return static_cast<std::uint8_t>((c >> 16) & 0xFFu);
}
constexpr Color MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Color{red} | (Color{green} << 8) | (Color{blue} << 16);
}

// The 32-bit pixel of the raster canvas: 0xAARRGGBB in native order, alpha opaque.
using Pixel = std::uint32_t;
constexpr Pixel ToPixel(Color c) {
    return 0xFF000000u | (Pixel{RedOf(c)} << 16) | (Pixel{GreenOf(c)} << 8) | Pixel{BlueOf(c)};
}
constexpr Color FromPixel(Pixel p) {
    return MakeColor(static_cast<std::uint8_t>((p >> 16) & 0xFFu),
                     static_cast<std::uint8_t>((p >> 8) & 0xFFu), static_cast<std::uint8_t>(p & 0xFFu));
}

} // namespace board
