// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

// A broken invariant ends the run, so that libFuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                                              \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition);           \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fields_fuzz {

// what() ends at the first NUL of the text, like the expected message's c_str().
inline bool MessageIs(const std::exception& error, const std::string& expected) {
    return std::strcmp(error.what(), expected.c_str()) == 0;
}

} // namespace fields_fuzz
