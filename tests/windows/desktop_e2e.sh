#!/usr/bin/env bash
# tests/windows/desktop_e2e.sh - the Windows programs on a desktop under Wine, driven only by
# window messages (window_driver.exe), as an engineer would use them:
#
#   desktop_e2e.sh BUILD SOURCE install [PICTURE.png]
#       install.exe's dialog: cancel installs nothing; start registers the add-in under HKCU,
#       places bermwise.exe byte for byte in the host's Addin folder and says so in its box, in
#       the longer form when a host window (" - Kolvane") is open.
#   desktop_e2e.sh BUILD SOURCE batch
#       bermwise.exe -c with a broken project first: the reader's message box appears on the
#       desktop and the batch waits for it; answered, the batch logs both entries.
#   desktop_e2e.sh BUILD SOURCE run PROGRAM [ARGS...]
#       any Windows program (a test of the user interface) on the desktop; its status is ours.
#   desktop_e2e.sh BUILD SOURCE package
#       the zip as a user gets it, unpacked into a folder with Japanese characters and blanks:
#       install.exe and its dialog, a run from the installed add-in's window, a batch with it,
#       bermwise-cli.exe plot from the unpacked folder, and install.exe /u removing both.
#   desktop_e2e.sh BUILD SOURCE window [PICTURE.png [CHARTS.png]]
#       bermwise.exe -a on a copy of the example: the target 3 typed into the first box and
#       Enter; the list and the project written back are what bermwise-cli's seek gives for the
#       same target; グラフ opens the chart window, and its copy command leaves an enhanced
#       metafile and a bitmap on the clipboard; a second start with the project gone shows the
#       message box and leaves the list as it was, and Esc ends the program with status 0.
#       CHARTS is a screenshot of the desktop with the chart window.
#
# BUILD is the windows preset's build folder, SOURCE the source tree. PICTURE, when given, is a
# screenshot of the desktop with the dialog or the finished window. Each run has an X server of
# its own (Xvfb) and the build's desktop prefix (BUILD/wine-prefix-desktop): a Wine desktop of
# the screen's size, so Wine draws the windows' frames itself as Windows does, and the host's
# Japanese Gothic ("ＭＳ Ｐゴシック") mapped to IPA's; without that mapping Wine would draw the
# Japanese texts in a fixed-width font.
set -euo pipefail

build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
case=$3
shift 3
picture=""
[[ $case == run ]] || picture=${1:-}
[[ -z $picture || $picture == /* ]] || picture=$PWD/$picture
charts_picture=""
[[ $case != window ]] || charts_picture=${2:-}
[[ -z $charts_picture || $charts_picture == /* ]] || charts_picture=$PWD/$charts_picture

# BERMWISE_DESKTOP_DPI other than 96 runs on a desktop of that dpi, in a prefix of its own.
dpi=${BERMWISE_DESKTOP_DPI:-96}
screen=640x360
export BERMWISE_WINE_PREFIX="$build/wine-prefix-desktop"
if [[ $dpi != 96 ]]; then
    screen=1024x576
    BERMWISE_WINE_PREFIX+="-$dpi"
fi
# BERMWISE_DESKTOP_SCREEN (WIDTHxHEIGHT) runs on a larger desktop, in a prefix of its own: room
# for the chart window at its first size in a screenshot.
if [[ -n ${BERMWISE_DESKTOP_SCREEN:-} ]]; then
    screen=$BERMWISE_DESKTOP_SCREEN
    BERMWISE_WINE_PREFIX+="-$screen"
fi
driver=$build/tests/windows/window_driver.exe
work=$(mktemp -d "$build/desktop-e2e.XXXXXX")
xvfb=""
cleanup() {
    # Ended, and waited for: the next run's server must read the registry this one saved.
    WINEPREFIX=$BERMWISE_WINE_PREFIX wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$BERMWISE_WINE_PREFIX wineserver -w >/dev/null 2>&1 || true
    if [[ -n $xvfb ]]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "desktop_e2e $case: $*" >&2
    exit 1
}
wine() { "$source/scripts/wine-run.sh" "$build" "$@"; }
# The Windows name of a path of ours: Wine's drive Z: is the root.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The X server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
DISPLAY=":$(head -n1 "$work/display")"
export DISPLAY

# One Wine server for the run, its output detached, so no program waits on its pipes.
mkdir -p "$BERMWISE_WINE_PREFIX"
WINEPREFIX=$BERMWISE_WINE_PREFIX setsid wineserver -p </dev/null >/dev/null 2>&1 &
if [[ ! -e $BERMWISE_WINE_PREFIX/.desktop-ready ]]; then
    {
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$screen" /f
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /d IPAGothic /f
        wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS UI Gothic' /d IPAPGothic /f
    } </dev/null >/dev/null 2>&1 || fail "the desktop prefix could not be set up"
    # Wine's own fonts (Debian's fonts-wine) for the frames: Marlett draws the caption buttons.
    for font in marlett.ttf tahoma.ttf tahomabd.ttf; do
        if [[ -e /usr/share/wine/fonts/$font ]]; then
            cp /usr/share/wine/fonts/$font "$BERMWISE_WINE_PREFIX/drive_c/windows/Fonts/"
        fi
    done
    touch "$BERMWISE_WINE_PREFIX/.desktop-ready"
    # The desktop exists from the next session on: start the server again.
    WINEPREFIX=$BERMWISE_WINE_PREFIX wineserver -k >/dev/null 2>&1 || true
    WINEPREFIX=$BERMWISE_WINE_PREFIX wineserver -w >/dev/null 2>&1 || true
    WINEPREFIX=$BERMWISE_WINE_PREFIX setsid wineserver -p </dev/null >/dev/null 2>&1 &
fi

# Waits for the background program $1 (a process id) and checks its exit status against $2.
expect_exit() {
    local status=0
    wait "$1" || status=$?
    [[ $status == "$2" ]] || fail "$3 ended with status $status, not $2 ($(cat "$4"))"
}

shoot() { [[ -z $picture ]] || import -window root "$picture"; }

run_install() {
    local host=$work/host
    local installed=$host/Addin/bermwise.exe
    local key='HKCU\Software\Brannock\Kolvane\Add-in\bermwise'
    mkdir -p "$host/Addin"
    wine reg add 'HKCU\Software\Brannock\Kolvane' /v Directory /d "$(winpath "$host")" /f \
        </dev/null >/dev/null 2>&1 || fail "the host's Directory could not be set"
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true

    # Cancel: the dialog closes, nothing is written.
    wine "$build/apps/install/install.exe" </dev/null >"$work/cancel.out" 2>&1 &
    local installer=$!
    wine "$driver" press Install 2 || fail "no install dialog"
    expect_exit "$installer" 0 "install.exe, cancelled," "$work/cancel.out"
    [[ ! -e $installed ]] || fail "cancel placed the program"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "cancel registered"; fi

    # Start: registered, placed, and the box that says so answered.
    wine "$build/apps/install/install.exe" </dev/null >"$work/install.out" 2>&1 &
    installer=$!
    wine "$driver" wait Install 1002 || fail "no install dialog"
    sleep 0.5  # the dialog's first paint
    shoot
    wine "$driver" press Install 1 || fail "no install dialog"
    local message
    message=$(wine "$driver" answer Install) || fail "no message box after the install"
    expect_exit "$installer" 0 "install.exe" "$work/install.out"
    [[ $message == "正常にインストールされました。" ]] || fail "the box said: $message"
    cmp "$installed" "$build/apps/bermwise/bermwise.exe" ||
        fail "the placed program differs from bermwise.exe"
    # Again with the host running: the box then says how to make the host see the add-in.
    wine "$driver" host "プロジェクト1.kvp - Kolvane" </dev/null >/dev/null 2>&1 &
    wine "$driver" wait "プロジェクト1.kvp - Kolvane" 1 || fail "no host window"
    wine "$build/apps/install/install.exe" </dev/null >"$work/again.out" 2>&1 &
    installer=$!
    wine "$driver" press Install 1 || fail "no install dialog"
    message=$(wine "$driver" answer Install) || fail "no message box after the install"
    expect_exit "$installer" 0 "install.exe with the host running" "$work/again.out"
    local running="正常にインストールされました。"$'\r\n'"このモジュールを有効にするには、"
    running+="ツールメニューからオプションを選択し、追加機能の最新の情報に更新"$'\r\n'
    running+="を実行するか、Kolvane.exeを再起動してください。"
    [[ $message == "$running" ]] || fail "with the host running the box said: $message"

    local record
    record=$(wine reg query "$key" </dev/null 2>/dev/null | tr -d '\r') || fail "not registered"
    for value in 'Module +REG_SZ +bermwise.exe$' 'Argument +REG_SZ +-a %1$' \
                 'Version +REG_SZ +2.00$' 'Import +REG_DWORD +0xffffffff$'; do
        grep -aEq "^ +$value" <<<"$record" || fail "the record lacks $value: $record"
    done
}

run_window() {
    local title=目標標高確保
    local project=$work/window/embankment.kvp
    local expected=$work/expected/embankment.kvp
    mkdir -p "$work/window" "$work/expected"
    cp "$source/examples/embankment.kvp" "$project"
    cp "$source/examples/embankment.kvp" "$expected"

    # The same goal seeking as the window's start command, by the console companion.
    local seek=0
    wine "$build/apps/bermwise-cli/bermwise-cli.exe" seek "$(winpath "$expected")" --target 3 \
        </dev/null >"$work/expected.rows" 2>"$work/seek.err" || seek=$?
    [[ $seek == 0 || $seek == 3 ]] || fail "seek failed ($seek): $(cat "$work/seek.err")"

    wine "$build/apps/bermwise/bermwise.exe" -a "$(winpath "$project")" \
        </dev/null >"$work/addin.out" 2>&1 &
    local addin=$!
    # The window opens with the target box's text selected: typing replaces it.
    wine "$driver" type "$title" 300 3 || fail "no window ($(cat "$work/addin.out"))"
    wine "$driver" key "$title" 300 return || fail "Enter could not be pressed"
    wine "$driver" rows "$title" 310 6 | tr -d '\r' >"$work/window.rows" ||
        fail "the list did not show the run"
    sleep 0.5  # the list's last paint
    shoot

    # グラフ: the chart window of the run; the second chart copied from its menu.
    wine "$driver" press "$title" 312 || fail "no グラフ button"
    wine "$driver" command グラフ 401 || fail "no chart window"
    local formats
    formats=$(wine "$driver" clipboard | tr -d '\r') || fail "the clipboard cannot be read"
    grep -qx enhmetafile <<<"$formats" || fail "no enhanced metafile on the clipboard: $formats"
    grep -qx bitmap <<<"$formats" || fail "no bitmap on the clipboard: $formats"
    sleep 0.5  # the charts' first paint
    [[ -z $charts_picture ]] || import -window root "$charts_picture"

    # A second start with the project gone: the box, and the list keeps the first run.
    local written=$work/written.kvp
    mv "$project" "$written"
    wine "$driver" key "$title" 300 return || fail "Enter could not be pressed"
    local message
    message=$(wine "$driver" answer BermWise) || fail "no message box for the missing project"
    [[ $message == "ﾌｧｲﾙが見つかりません。" ]] || fail "the box said: $message"
    wine "$driver" rows "$title" 310 6 | tr -d '\r' >"$work/after.rows" || fail "the list is gone"
    cmp -s "$work/after.rows" "$work/window.rows" || fail "the failed start changed the list"
    # Idle again: Esc reaches the close button.
    wine "$driver" key "$title" 300 escape || fail "Esc could not be pressed"
    expect_exit "$addin" 0 "bermwise.exe -a" "$work/addin.out"

    cmp "$written" "$expected" || fail "the project written back differs from seek's"
    if cmp -s "$written" "$source/examples/embankment.kvp"; then fail "nothing written back"; fi
    diff <(cut -f1,2 "$work/window.rows") <(tr -d '\r' <"$work/expected.rows") ||
        fail "the list differs from seek's rows"
    # The row icons in ImageList1's order (0 error, 1 standard, 2 file, 3 success): the fill's
    # rows are "file", the difference "success" when the run converged, the rest "standard".
    local difference=3
    [[ $seek == 0 ]] || difference=0
    [[ $(cut -f3 "$work/window.rows" | tr '\n' ' ') == "2 2 $difference 1 1 1 " ]] ||
        fail "row icons $(cut -f3 "$work/window.rows" | tr '\n' ' ')"
}

run_batch() {
    local folder=$work/batch
    mkdir -p "$folder"
    cp "$build/apps/bermwise/bermwise.exe" "$folder/"
    cp "$source/examples/embankment.kvp" "$folder/"
    printf 'not a project\r\n' >"$folder/broken.kvp"
    printf '%s\r\n' 'iteration = 10' 'allow = 0.1' 'level = 3' 'kvfile = broken.kvp' 'level = 3' \
        'kvfile = embankment.kvp' >"$folder/batch.txt"
    (cd "$folder" && exec "$source/scripts/wine-run.sh" "$build" "$folder/bermwise.exe" \
        -c batch.txt </dev/null >"$work/batch.out" 2>&1) &
    local batch=$!
    # The reader's box waits for the engineer, and so does the batch.
    wine "$driver" wait BermWise 1 || fail "no message box for the broken project"
    sleep 1
    [[ ! -e $folder/bermwise.log ]] || fail "the batch went on while the box was open"
    local message
    message=$(wine "$driver" answer BermWise) || fail "no message box for the broken project"
    # The message as the host words it, and below it what stood where the file's tag belongs.
    [[ $message == $'ﾌｧｲﾙの形式が不正です。\n先頭 = "not a" (KVP12 で始まる必要があります)' ]] ||
        fail "the box said: $message"
    expect_exit "$batch" 0 "bermwise.exe -c" "$work/batch.out"
    [[ ! -s $work/batch.out ]] || fail "a box went to standard error: $(cat "$work/batch.out")"
    local log
    log=$(iconv -f CP932 -t UTF-8 "$folder/bermwise.log" | tr -d '\r') ||
        fail "no log in code page 932"
    grep -q '^    1   -1 .* ﾌｧｲﾙが不正です。$' <<<"$log" || fail "entry 1 in the log: $log"
    grep -q '^    2 .* 正常終了しました。$' <<<"$log" || fail "entry 2 in the log: $log"
}

run_package() {
    local unpacked="$work/ダウンロード 先"
    mkdir -p "$unpacked"
    "$source/scripts/package-windows.sh" "$build" "$work/zip" >"$work/package.out" 2>&1 ||
        fail "no package: $(cat "$work/package.out")"
    unzip -q "$work"/zip/*.zip -d "$unpacked" || fail "the zip does not unpack"
    local folder
    folder=$(echo "$unpacked"/bermwise-*-windows-x64)
    for file in install.exe bermwise-cli.exe readme-ja.txt guide-ja.txt; do
        [[ -e $folder/$file ]] || fail "the package lacks $file"
    done

    # Install from the unpacked folder into a host whose folder has blanks too.
    local host="$work/Kolvane 2027"
    local key='HKCU\Software\Brannock\Kolvane\Add-in\bermwise'
    mkdir -p "$host/Addin"
    wine reg add 'HKCU\Software\Brannock\Kolvane' /v Directory /d "$(winpath "$host")" /f \
        </dev/null >/dev/null 2>&1 || fail "the host's Directory could not be set"
    wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
    wine "$folder/install.exe" </dev/null >"$work/install.out" 2>&1 &
    local installer=$!
    wine "$driver" press Install 1 || fail "no install dialog"
    local message
    message=$(wine "$driver" answer Install) || fail "no message box after the install"
    expect_exit "$installer" 0 "install.exe" "$work/install.out"
    [[ $message == "正常にインストールされました。" ]] || fail "the box said: $message"
    local addin="$host/Addin/bermwise.exe"
    [[ -e $addin ]] || fail "install.exe placed no bermwise.exe"

    # The installed add-in's window, as the host starts it, on a project in a Japanese folder.
    local title=目標標高確保
    local site="$work/現場 A"
    mkdir -p "$site"
    cp "$source/examples/embankment.kvp" "$site/盛土.kvp"
    # One argument with blanks: Wine quotes it, as the host quotes a project path.
    wine "$addin" -a "$(winpath "$site/盛土.kvp")" </dev/null >"$work/addin.out" 2>&1 &
    local window=$!
    wine "$driver" type "$title" 300 3 || fail "no window ($(cat "$work/addin.out"))"
    wine "$driver" key "$title" 300 return || fail "Enter could not be pressed"
    wine "$driver" rows "$title" 310 6 | tr -d '\r' >"$work/window.rows" ||
        fail "the list did not show the run"
    wine "$driver" key "$title" 300 escape || fail "Esc could not be pressed"
    expect_exit "$window" 0 "bermwise.exe -a" "$work/addin.out"
    cmp -s "$site/盛土.kvp" "$source/examples/embankment.kvp" && fail "the window wrote nothing back"

    # A batch with the installed program, its log beside it.
    cp "$source/examples/embankment.kvp" "$site/batch.kvp"
    printf '%s\r\n' 'iteration = 10' 'allow = 0.05' 'level = 3' 'kvfile = batch.kvp' \
        >"$site/batch.txt"
    (cd "$site" && exec "$source/scripts/wine-run.sh" "$build" "$addin" -c batch.txt \
        </dev/null >"$work/batch.out" 2>&1) || fail "the batch failed: $(cat "$work/batch.out")"
    iconv -f CP932 -t UTF-8 "$host/Addin/bermwise.log" | grep -q '^    1    0 .*正常終了しました。' ||
        fail "the batch's log: $(iconv -f CP932 -t UTF-8 "$host/Addin/bermwise.log")"

    # The charts of the project the window wrote, by the console program of the package.
    mkdir -p "$site/charts"
    wine "$folder/bermwise-cli.exe" plot "$(winpath "$site/盛土.kvp")" --chart settlement \
        --out "$(winpath "$site/charts")" </dev/null >"$work/plot.out" 2>&1 ||
        fail "bermwise-cli.exe plot: $(cat "$work/plot.out")"
    ls "$site"/charts/*.svg >/dev/null 2>&1 || fail "plot wrote no chart: $(cat "$work/plot.out")"

    # Uninstall: record and program file gone.
    local status=0
    wine "$folder/install.exe" /u </dev/null >"$work/uninstall.out" 2>&1 || status=$?
    [[ $status == 0 ]] || fail "install.exe /u ended with $status: $(cat "$work/uninstall.out")"
    [[ ! -e $addin ]] || fail "install.exe /u left bermwise.exe"
    if wine reg query "$key" </dev/null >/dev/null 2>&1; then fail "/u left the record"; fi
}

case $case in
    package) run_package ;;
    batch) run_batch ;;
    install) run_install ;;
    run) wine "$@" </dev/null || fail "$1 ended with status $?" ;;
    window) run_window ;;
    *) fail "cases are batch, install, package, run and window" ;;
esac
echo "desktop_e2e $case: passed"
