#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages this project needs, and only those that are missing.
# Usage: tools/deps.sh run|test
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libgl-dev qt6-wayland
    fonts-dejavu-core fonts-liberation2 qt6-translations-l10n libxcb1-dev libxcb-randr0-dev libxcb-shm0-dev
)
# Qt's private headers only for the tests that fake screens and backing stores in-process.
test_packages=(
    "${run_packages[@]}"
    qt6-base-private-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    libgtest-dev libbenchmark-dev
    xvfb xauth xdotool wmctrl x11-utils x11-xserver-utils openbox
    icewm metacity fluxbox xfwm4 kwin-x11 mutter
    # KWin draws no frame without a decoration of its own; Debian only recommends Breeze's.
    kwin-style-breeze
    weston sway wtype grim kwin-wayland
    # KDE's own tool to change an output's scale, a Qt 5 program on Wayland.
    libkf5screen-bin qtwayland5
    dpkg-dev desktop-file-utils lintian appstream man-db groff-base
    debhelper autopkgtest diffoscope-minimal imagemagick
    locales
    g++-aarch64-linux-gnu qemu-user
    dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0
)

case "${1:-test}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$pkg" 2>/dev/null || true)
    [[ "$status" == ii* ]] || missing+=("$pkg")
done
# The build dependencies are the ones debian/control declares; `run` leaves out those that only the tests need.
source_dir="$(cd "$(dirname "$0")/.." && pwd)/"
profile=()
[[ ${1:-test} == run ]] && profile=(-P nocheck)
build_deps_met=false
if command -v dpkg-checkbuilddeps >/dev/null &&
    dpkg-checkbuilddeps "${profile[@]}" "${source_dir}debian/control" 2>/dev/null; then
    build_deps_met=true
fi
[[ ${#missing[@]} -eq 0 ]] && $build_deps_met && exit 0

[[ ${#missing[@]} -eq 0 ]] || echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [[ ${#missing[@]} -gt 0 ]]; then
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! $build_deps_met; then
    echo "Installing the build dependencies from debian/control"
    "${sudo_cmd[@]}" apt-get build-dep -y -qq --no-install-recommends "${profile[@]}" "$source_dir"
fi
