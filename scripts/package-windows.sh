#!/usr/bin/env bash
# Builds the Windows package: dist/bermwise-<version>-windows-x64.zip with install.exe (which
# carries bermwise.exe), the console program bermwise-cli.exe, a short read-me in Japanese on
# installing and removing and the Japanese guide to everything a Windows user does, both in the
# host's code page 932 with CR LF, as a Japanese Windows shows them in any editor.
#
#   scripts/package-windows.sh                    build the windows preset, then dist/<name>.zip
#   scripts/package-windows.sh BUILD OUT-FOLDER   the zip of the programs BUILD already holds,
#                                                 into OUT-FOLDER (the Wine test of the package)
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# == 0)); then
    scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target install_program bermwise-cli
    build=build/windows
    out=dist
else
    build=$1
    out=$2
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="bermwise-${version}-windows-x64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp "$build/apps/install/install.exe" "$stage/$name/install.exe"
cp "$build/apps/bermwise-cli/bermwise-cli.exe" "$stage/$name/bermwise-cli.exe"
for text in readme-ja guide-ja; do
    # iconv fails on a character code page 932 lacks, so no text reaches the zip half converted.
    sed 's/$/\r/' "packaging/windows/$text.txt" | iconv -f UTF-8 -t CP932 >"$stage/$name/$text.txt"
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out/$name.zip"
(cd "$stage" && zip -q -X -r "$out/$name.zip" "$name")
echo "package: $out/$name.zip"
unzip -l "$out/$name.zip"
