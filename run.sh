#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh run
cmake --preset dev -DKL_BUILD_TESTS=OFF >/dev/null
cmake --build --preset dev --target klyetnik
exec build/dev/app/klyetnik "$@"
