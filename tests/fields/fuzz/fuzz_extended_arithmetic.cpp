// SPDX-FileCopyrightText: 2026 The Клетник developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "../extended_reference.h"
#include "fields/extended.h"
#include "fuzz_check.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

using fields::Extended;
using fields::detail::PortableArithmetic;

// Ten bytes as an extended value in the x87 layout: significand, then sign and exponent.
Extended Read(const std::uint8_t* bytes) {
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, bytes, sizeof significand);
    std::memcpy(&signAndExponent, bytes + sizeof significand, sizeof signAndExponent);
    return Extended::FromBits(signAndExponent, significand);
}

#if KL_X87_EXTENDED

using fields::detail::HardwareArithmetic;

// Every operation gives the same bits on both routes.
void Check(Extended a, Extended b, double d) {
    using fields_test::SameBits;
    FUZZ_REQUIRE(SameBits(PortableArithmetic::Add(a, b), HardwareArithmetic::Add(a, b)));
    FUZZ_REQUIRE(SameBits(PortableArithmetic::Subtract(a, b), HardwareArithmetic::Subtract(a, b)));
    FUZZ_REQUIRE(SameBits(PortableArithmetic::Multiply(a, b), HardwareArithmetic::Multiply(a, b)));
    FUZZ_REQUIRE(SameBits(PortableArithmetic::Divide(a, b), HardwareArithmetic::Divide(a, b)));
    FUZZ_REQUIRE(PortableArithmetic::Compare(a, b) == HardwareArithmetic::Compare(a, b));
    FUZZ_REQUIRE(std::bit_cast<std::uint64_t>(PortableArithmetic::ToDouble(a)) ==
                 std::bit_cast<std::uint64_t>(HardwareArithmetic::ToDouble(a)));
    FUZZ_REQUIRE(PortableArithmetic::RoundToInt64(a) == HardwareArithmetic::RoundToInt64(a));
    FUZZ_REQUIRE(SameBits(PortableArithmetic::FromDouble(d), HardwareArithmetic::FromDouble(d)));
}

#else

// Without the hardware route the wider long double judges, where it can (see NearestExtended).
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
    FUZZ_REQUIRE(agrees(PortableArithmetic::Add(a, b), x + y));
    FUZZ_REQUIRE(agrees(PortableArithmetic::Subtract(a, b), x - y));
    FUZZ_REQUIRE(agrees(PortableArithmetic::Multiply(a, b), x * y));
    FUZZ_REQUIRE(agrees(PortableArithmetic::Divide(a, b), x / y));
    FUZZ_REQUIRE(PortableArithmetic::Compare(a, b) == (x <=> y));
    FUZZ_REQUIRE(std::isnan(d) || SameBits(PortableArithmetic::FromDouble(d), *NearestExtended(d)));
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
