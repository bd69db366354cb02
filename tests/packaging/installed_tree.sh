# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Checks shared by the package test and the installed-files test; source it, then call check_installed_tree.

APP_ID=io.github.klyetnik.klyetnik

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a checker, shows everything it says, and fails on its exit code or on any error or warning line.
run_checker() {
    local what=$1 pattern=$2
    shift 2
    local out rc=0
    out=$("$@" 2>&1) || rc=$?
    [[ -z "$out" ]] || printf '%s\n' "$out" | sed "s/^/    [$what] /"
    [[ $rc -eq 0 ]] || fail "$what exited with $rc"
    if grep -E -q -- "$pattern" <<<"$out"; then
        fail "$what reported an error or a warning"
    fi
}

# ROOT is a file-system root with the files under ROOT/usr, as the package or `DESTDIR=ROOT cmake --install`
# lays them out.
check_installed_tree() {
    local root=$1
    local desktop="$root/usr/share/applications/$APP_ID.desktop"
    local metainfo="$root/usr/share/metainfo/$APP_ID.metainfo.xml"
    local manpage="$root/usr/share/man/man1/klyetnik.1.gz"
    local path
    for path in "$desktop" "$metainfo" "$manpage" "$root/usr/bin/klyetnik"; do
        [[ -f "$path" ]] || fail "missing ${path#"$root"}"
    done

    run_checker desktop-file-validate '.' desktop-file-validate "$desktop"
    # validate-tree also matches the metadata against the installed desktop entry (launchable, icon).
    run_checker appstreamcli '^ *[EW]:|failed' appstreamcli validate-tree --no-net --pedantic --explain "$root"

    # The page as a reader sees it, with every troff warning on; man writes warnings to its error output.
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null) || fail "man -l failed: $warnings"
    [[ -z "$warnings" ]] || fail "man -l warns: $warnings"
    # The NAME line must give apropos and whatis their entry.
    local whatis
    whatis=$(lexgrog "$manpage") || fail "manual page has no NAME entry for whatis"
    echo "    [man] $whatis"
}
