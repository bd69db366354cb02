#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything (installing what it needs) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
cmake --preset dev -DKL_BUILD_TESTS=ON >/dev/null
cmake --build --preset dev
ctest --preset dev "$@"
