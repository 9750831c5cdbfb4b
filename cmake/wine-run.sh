#!/usr/bin/env bash
# Runs a Windows program under Wine in this build tree's own prefix, so that
# runs do not depend on the user's prefix and nothing prompts or downloads.
# Without a program it only makes the prefix.
set -e
prefix="@GAUGE_WINE_PREFIX@"
# No crash debugger: with it a program that crashes exits 0 after its dump,
# and a test that crashed would pass; without it the exit code is the fault's.
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" WINEARCH=win32
# Wine names Unix files in the locale's encoding: without a UTF-8 locale no
# name outside ASCII (out/é, 日本) can be made. C.UTF-8 is in every glibc.
case "$(locale charmap 2>/dev/null)" in
    UTF-8) ;;
    *) export LC_ALL=C.UTF-8 ;;
esac
if [ ! -f "$prefix/system.reg" ]; then
    # The first run creates the prefix; parallel first runs wait for it.
    (
        flock 9
        if [ ! -f "$prefix/system.reg" ]; then
            wineboot -i >/dev/null 2>&1 || true
            wineserver -w || true
        fi
    ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
