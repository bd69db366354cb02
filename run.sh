#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program (installing what it needs) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh run
# Its own optimised build in build/run, so that it and test.sh never reconfigure each other's folder.
cmake --preset run >/dev/null
cmake --build --preset run --target klyetnik
exec build/run/app/klyetnik "$@"
