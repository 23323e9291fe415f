#!/usr/bin/env bash
# wine-run.sh BUILD-FOLDER PROGRAM [ARGS...]: runs a Windows program of a cross build under Wine,
# in the build's own Wine prefix (BUILD-FOLDER/wine-prefix) with a Japanese locale, so that the
# Windows side sees code page 932 and ja-JP as the host's users have them. CMake uses it as the
# cross build's emulator: every test and test listing goes through here.
set -euo pipefail
build=$1
shift
# BERMWISE_WINE_PREFIX names another prefix of the build (the desktop tests keep their own).
export WINEPREFIX="${BERMWISE_WINE_PREFIX:-$build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"  # no Mono or Gecko prompts
# Wine takes its ANSI code page from the Unix locale, and only from one that exists: a
# ja_JP.UTF-8 locale of our own, made once per build folder.
export LOCPATH="$build/locale"
if [[ ! -d $LOCPATH/ja_JP.UTF-8 ]]; then
    mkdir -p "$LOCPATH"
    (
        flock 9
        [[ -d $LOCPATH/ja_JP.UTF-8 ]] ||
            localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8.new" >/dev/null 2>&1 ||
            [[ -d $LOCPATH/ja_JP.UTF-8.new ]]
        [[ -d $LOCPATH/ja_JP.UTF-8 ]] || mv "$LOCPATH/ja_JP.UTF-8.new" "$LOCPATH/ja_JP.UTF-8"
    ) 9>"$LOCPATH/.lock"
fi
exec env LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 wine "$@"
