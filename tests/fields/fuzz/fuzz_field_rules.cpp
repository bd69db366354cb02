// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "fields/fields.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void CheckNormalize(const std::string& text, char separator) {
    const std::string normalized = fields::NormalizeDelayText(text, separator);
    FUZZ_REQUIRE(normalized.size() == text.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (normalized[i] != text[i]) {
            ++changed;
            FUZZ_REQUIRE(text[i] == '.' || text[i] == ',');
            FUZZ_REQUIRE(normalized[i] == separator);
        }
    }
    FUZZ_REQUIRE(changed <= 1);
}

void CheckSpinDelay(const std::string& text, char separator) {
    if (!fields::CheckDelayText(text, separator)) {
        return;
    }
    const fields::Extended value = fields::TextToNumber(text, separator);
    const fields::Extended tenth = fields::TextToNumber("0" + std::string(1, separator) + "1", separator);
    const std::string down = fields::SpinDelayText(text, fields::SpinDirection::Down, separator);
    if (value > tenth) {
        // A value just above a tenth steps down to just above zero, never to zero or below.
        FUZZ_REQUIRE(fields::TextToNumber(down, separator) > fields::Extended());
    } else {
        FUZZ_REQUIRE(down == text);
    }
    // Up stops below the longest delay the timer runs, 4294967.295 s: never past it.
    const std::string up = fields::SpinDelayText(text, fields::SpinDirection::Up, separator);
    const fields::Extended stepped = fields::TextToNumber(up, separator);
    if (value < fields::Extended::FromDouble(4294967)) {
        FUZZ_REQUIRE(stepped > value);
    }
    FUZZ_REQUIRE(up == text || stepped.SignBit() || fields::CheckDelayText(up, separator));
}

void CheckSpinInteger(const std::string& text) {
    if (!fields::CheckIntegerText(text)) {
        return;
    }
    const std::int32_t value = fields::TextToInteger(text);
    const std::string guarded = fields::SpinIntegerText(text, fields::SpinDirection::Down, 1);
    if (value > 1) {
        FUZZ_REQUIRE(fields::TextToInteger(guarded) == value - 1);
    } else {
        FUZZ_REQUIRE(guarded == text);
    }
}

} // namespace

// The first byte chooses the locale's separator, the rest is the field's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char separator = (data[0] & 1) != 0 ? '.' : ',';
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CheckNormalize(text, separator);
    // Whether the first foreign separator or simply the first separator becomes the locale's changes only
    // texts with two or more of them, which no reading accepts.
    const std::string normalized = fields::NormalizeDelayText(text, separator);
    std::string other = text;
    for (char& c : other) {
        if (c == '.' || c == ',') {
            c = separator;
            break;
        }
    }
    FUZZ_REQUIRE(fields::CheckDelayText(normalized, separator) == fields::CheckDelayText(other, separator));
    CheckSpinDelay(normalized, separator);
    CheckSpinInteger(text);
    return 0;
}
