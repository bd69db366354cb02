#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fields module and its tests for arm64, where long double is wider than the format, and runs
# them under qemu-user. GoogleTest is built first from the sources Debian ships in libgtest-dev.
# Usage: tools/cross_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${1:-build/arm64}")
toolchain=$PWD/cmake/aarch64-linux-gnu.cmake
gtest_prefix=$build/googletest-install

if [[ ! -f $gtest_prefix/lib/cmake/GTest/GTestConfig.cmake ]]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$gtest_prefix" >/dev/null
    cmake --build "$build/googletest" -j2
    cmake --install "$build/googletest" >/dev/null
fi

cmake -S . -B "$build/project" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKL_WITH_QT=OFF -DKL_WARNINGS_AS_ERRORS="${KL_WARNINGS_AS_ERRORS:-OFF}" -DCMAKE_FIND_ROOT_PATH="$gtest_prefix" >/dev/null
cmake --build "$build/project" -j2 --target fields_tests
qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/project/tests/fields/fields_tests" --gtest_brief=1
