// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "../extended_reference.h"
#include "fields/extended.h"
#include "fuzz_check.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using fields::Extended;

// Ten bytes as an extended value in the register layout: significand, then sign and exponent.
Extended Read(const std::uint8_t* bytes) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signAndExponent, bytes + sizeof significand, sizeof signAndExponent);
    return Extended::FromBits(signAndExponent, significand);
}

#if LDBL_MANT_DIG == 64

// Every operation gives the bits of the processor's own 80-bit arithmetic.
void Check(Extended a, Extended b, double d) {
    using fields_test::BitsFromLongDouble;
    using fields_test::BitsToLongDouble;
    using fields_test::SameBits;
    const long double x = BitsToLongDouble(a);
    const long double y = BitsToLongDouble(b);
    FUZZ_REQUIRE(SameBits(a + b, BitsFromLongDouble(x + y)));
    FUZZ_REQUIRE(SameBits(a - b, BitsFromLongDouble(x - y)));
    FUZZ_REQUIRE(SameBits(a * b, BitsFromLongDouble(x * y)));
    FUZZ_REQUIRE(SameBits(a / b, BitsFromLongDouble(x / y)));
    FUZZ_REQUIRE((a <=> b) == (x <=> y));
    FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(a.ToDouble()) ==
                 std::bit_cast<std::uint64_t>(static_cast<double>(x)));
    // nearbyint rounds in the current mode, to nearest with ties to even.
    const long double whole = std::nearbyint(x);
    const std::optional<std::int64_t> rounded =
        whole >= -0x1p63L && whole < 0x1p63L ? std::optional{static_cast<std::int64_t>(whole)} : std::nullopt;
    FUZZ_REQUIRE(a.RoundToInt64() == rounded);
    FUZZ_REQUIRE(SameBits(Extended::FromDouble(d), BitsFromLongDouble(d)));
}

#else

// Elsewhere the wider long double judges, where it can (see NearestExtended).
void Check(Extended a, Extended b, double d) {
    using fields_test::NearestExtended;
    using fields_test::SameBits;
    using fields_test::ToLongDouble;
    if (a.IsNan() || b.IsNan()) {
        return;
    }
    const long double x = ToLongDouble(a);
    const long double y = ToLongDouble(b);
    const auto agrees = [](Extended result, long double reference) {
        const std::optional<Extended> expected = NearestExtended(reference);
        return !expected || (std::isnan(reference) ? result.IsNan() : SameBits(result, *expected));
    };
    FUZZ_REQUIRE(agrees(a + b, x + y));
    FUZZ_REQUIRE(agrees(a - b, x - y));
    FUZZ_REQUIRE(agrees(a * b, x * y));
    FUZZ_REQUIRE(agrees(a / b, x / y));
    FUZZ_REQUIRE((a <=> b) == (x <=> y));
    FUZZ_REQUIRE(std::isnan(d) || SameBits(Extended::FromDouble(d), *NearestExtended(d)));
}

#endif

} // namespace

// Two extended values of ten bytes each and a double of eight; missing bytes are zero.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[28] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double d = 0;
    std::memcpy(&d, bytes + 20, sizeof d);
    Check(Read(bytes), Read(bytes + 10), d);
    return 0;
}
