#!/usr/bin/env bash
# Builds the Windows package: dist/bermwise-<version>-windows-x64.zip with install.exe (which
# carries bermwise.exe) and a short read-me in Japanese on installing and removing, in the
# host's code page 932 with CR LF, as a Japanese Windows shows it in any editor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target install_program
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
name="bermwise-${version}-windows-x64"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
cp build/windows/apps/install/install.exe "$stage/$name/install.exe"
sed 's/$/\r/' packaging/windows/readme-ja.txt | iconv -f UTF-8 -t CP932 \
    >"$stage/$name/readme-ja.txt"

mkdir -p dist
rm -f "dist/$name.zip"
(cd "$stage" && zip -q -X -r "$OLDPWD/dist/$name.zip" "$name")
echo "package: dist/$name.zip"
unzip -l "dist/$name.zip"
