#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The fields tests and fuzzers once more with the extended arithmetic forced onto the integer route, under the
# sanitizers, in a build of only the modules without Qt.
# Usage: tools/portable_check.sh [BUILD_DIR] [FUZZ_SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/asan-portable}
seconds=${2:-20}
cmake --preset asan -B "$build" -DKL_PORTABLE_EXTENDED=ON -DKL_WITH_QT=OFF \
    -DKL_WARNINGS_AS_ERRORS="${KL_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build "$build" -j2 --target fields_tests fuzz_text_to_integer fuzz_text_to_number fuzz_field_rules \
    fuzz_extended_arithmetic
"$build/tests/fields/fields_tests" --gtest_brief=1
tools/fuzz.sh "$build" "$seconds"
