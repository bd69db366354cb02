#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages from the committed tree (git archive, so that no build folder of
# the checkout gets in) twice, in two folders that differ in build path, time zone, locale and umask, with
# dpkg-buildpackage; lintian must find no error and no warning in the first build's .changes, the package must
# hold what it always held, and the two builds must give the same .deb files byte for byte (diffoscope says
# why when they do not). The first build runs the package's tests, which then run once more as on a fresh
# build machine (tools/bare_run.py: no display server, window manager, compositor, X tool or /etc/hosts, nothing
# that the build dependencies do not bring); the second is built with the nocheck profile alone, which must
# pass without a warning from dh and compiles no test at all, so the comparison also shows that the tests
# leave nothing behind in the package.
# With --autopkgtest, the package's autopkgtest then runs against the installed package (as root: it
# installs the package on this machine, and removes it again afterwards).
# Usage: tools/deb_check.sh [--autopkgtest] [OUT_DIR]   (OUT_DIR keeps the first build's packages)
# KL_DEB_TREE names another tree-ish than HEAD, such as the one `git stash create` prints.
set -euo pipefail
cd "$(dirname "$0")/.."
autopkgtest=false
if [[ ${1:-} == --autopkgtest ]]; then
    autopkgtest=true
    shift
fi
out=${1:-}
tree=${KL_DEB_TREE:-HEAD}
jobs=${KL_DEB_JOBS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# build NAME DIR TREE TZ LOCALE UMASK DEB_BUILD_OPTIONS DEB_BUILD_PROFILES: the source tree lands in DIR/TREE,
# the packages in DIR beside it.
build() {
    local name=$1 dir=$2 tree_name=$3 tz=$4 locale=$5 mask=$6 options=$7 profiles=$8
    local src="$dir/$tree_name" started=$SECONDS
    mkdir -p "$src"
    git archive --format=tar "$tree" | tar -x -C "$src"
    echo "build $name: $src, TZ=$tz, LC_ALL=$locale, umask $mask, DEB_BUILD_OPTIONS='$options'," \
        "DEB_BUILD_PROFILES='$profiles'"
    if ! (cd "$src" && umask "$mask" &&
          env TZ="$tz" LC_ALL="$locale" LANG="$locale" LANGUAGE= DEB_BUILD_OPTIONS="$options" \
              DEB_BUILD_PROFILES="$profiles" dpkg-buildpackage -us -uc) >"$work/$name.log" 2>&1; then
        tail -n 150 "$work/$name.log"
        fail "dpkg-buildpackage in build $name"
    fi
    echo "    built in $((SECONDS - started)) s"
}

# A locale other than the first build's, even where only C.UTF-8 is generated.
other_locale=C
for candidate in ru_RU.UTF-8 fr_CH.UTF-8; do
    if locale -a 2>/dev/null | grep -qix "${candidate/UTF-8/utf8}"; then
        other_locale=$candidate
        break
    fi
done
first="$work/a"
second="$work/b/another/path"
build a "$first" klyetnik UTC C.UTF-8 0022 "parallel=$jobs" ""

# The package's own test run once more, by its rules, where only what the build dependencies bring is there.
echo "the package's tests without display servers, window managers, X tools and /etc/hosts:"
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)
started=$SECONDS
if ! "${as_root[@]}" tools/bare_run.py "$first/klyetnik" "DEB_BUILD_OPTIONS=parallel=$jobs" -- \
    make -C "$first/klyetnik" -f debian/rules override_dh_auto_test >"$work/bare.log" 2>&1; then
    tail -n 80 "$work/bare.log"
    fail "the package's tests need more than the build dependencies"
fi
grep -E '^bare_run:|tests passed' "$work/bare.log" | sed 's/^/    /'
echo "    in $((SECONDS - started)) s"

build b "$second" klyetnik-source Pacific/Kiritimati "$other_locale" 0002 "parallel=$jobs" nocheck
# dh says when it had to copy the profile into the options itself.
if grep -E '^dh[a-z_]*: warning' "$work/b.log"; then
    fail "the nocheck build drew a warning from dh"
fi
grep -q 'BUILD_TESTING=OFF' "$work/b.log" || fail "the nocheck build configured the tests"

changes=$(find "$first" -maxdepth 1 -name 'klyetnik_*.changes' | head -n 1)
[[ -n "$changes" ]] || fail "no .changes produced"
grep -q '\.dsc$' "$changes" || fail "$(basename "$changes") lists no source package"

if [[ -n "$out" ]]; then
    mkdir -p "$out"
    find "$first" -maxdepth 1 -type f -exec cp {} "$out" \;
    echo "packages in $out"
fi

# Not --show-overrides: lintian counts an overridden warning as a warning for --fail-on when it shows it.
echo "lintian $(basename "$changes"):"
lintian_rc=0
lintian --fail-on error,warning --pedantic --display-info --display-experimental "$changes" | sed 's/^/    /' ||
    lintian_rc=$?
[[ $lintian_rc -eq 0 ]] || fail "lintian reported an error or a warning (status $lintian_rc)"

deb=$(find "$first" -maxdepth 1 -name 'klyetnik_*.deb' | head -n 1)
[[ -n "$deb" ]] || fail "no .deb produced"
tests/packaging/check_package.sh "$deb"

# Every binary package of the first build, the debug symbols included, against the second's.
same=true
while IFS= read -r package; do
    other="$second/$(basename "$package")"
    if [[ ! -f "$other" ]]; then
        echo "build b made no $(basename "$package")"
        same=false
    elif cmp -s "$package" "$other"; then
        echo "same bytes: $(sha256sum "$package" | cut -d' ' -f1)  $(basename "$package")"
    else
        echo "DIFFERENT: $(basename "$package")"
        same=false
        if command -v diffoscope >/dev/null; then
            diffoscope --text - "$package" "$other" || true
        fi
    fi
done < <(find "$first" -maxdepth 1 \( -name '*.deb' -o -name '*.ddeb' \) | sort)
$same || fail "the two builds differ"

if $autopkgtest; then
    # autopkgtest takes the binaries and the tests from the .changes; the null runner tests this machine.
    apt_rc=0
    autopkgtest "$changes" -- null || apt_rc=$?
    if [[ $(id -u) -eq 0 ]]; then
        apt-get remove -y -qq klyetnik >/dev/null
    else
        sudo apt-get remove -y -qq klyetnik >/dev/null
    fi
    [[ $apt_rc -eq 0 ]] || fail "autopkgtest exited with $apt_rc"
fi
echo "deb check ok"
