#!/usr/bin/env bash
# wine-prefix.sh BUILD-FOLDER: makes the Wine prefix of a cross build ready before its tests run,
# and keeps one Wine server running for them. Without a running server every test program would
# start its own and wait on the pipes the server inherited (seconds instead of milliseconds per
# test); its output goes nowhere, so no test waits on it.
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="$build/wine-prefix"
mkdir -p "$WINEPREFIX"
setsid wineserver -p </dev/null >/dev/null 2>&1 &
# One program outside the tests: the first one creates the prefix (tens of seconds).
"$here/wine-run.sh" "$build" cmd /c exit 0 </dev/null >/dev/null 2>&1 || true
"$here/wine-run.sh" "$build" wineboot -u </dev/null >/dev/null 2>&1 || true
# The host's dialog font is not on this machine: Wine would draw its text in a fixed-width
# face. IPA P Gothic (fonts-ipafont-gothic) stands in for it, as on the Linux build.
"$here/wine-run.sh" "$build" reg add 'HKCU\Software\Wine\Fonts\Replacements' \
    /v 'ＭＳ Ｐゴシック' /t REG_SZ /d IPAPGothic /f </dev/null >/dev/null 2>&1 || true
