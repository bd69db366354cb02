#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything (installing what it needs) and runs every test.
# KL_WARNINGS_AS_ERRORS=ON in the environment turns warnings into errors, as CI does; it is off otherwise.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh test
cmake --preset dev -DKL_WARNINGS_AS_ERRORS="${KL_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build --preset dev
ctest --preset dev "$@"
