#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, when they are missing,
# then configures the given CMake presets. Used by run.sh and test.sh; safe to run again.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config python3 git clang-format
    libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
    # Header-only linear algebra and the Levenberg-Marquardt solver of the back-analysis.
    libeigen3-dev
    qt6-base-dev libx11-dev
    fonts-ipafont-gothic xvfb xauth xdotool
    clang libclang-rt-14-dev
    qt6-svg-dev libxml2-utils librsvg2-bin file
    # The inverse normal of the uncertain parameters' samples (header-only Boost.Math, for both
    # targets), and GNU parallel for the test that runs slices of the samples side by side.
    libboost-dev parallel
    # The Windows build: MinGW-w64 (posix threads), GoogleTest's sources, Wine, and the
    # ja_JP.UTF-8 locale's input for the code page 932 the tests run in; zip for its package.
    g++-mingw-w64-x86-64-posix googletest wine wine64 locales zip unzip
    # The pictures of the Windows window in docs/ (ImageMagick's import), and Wine's own fonts
    # for the frames it draws on its desktop.
    imagemagick fonts-wine
    # The printable report's test: headless Chromium prints it to PDF, poppler's pdfinfo and
    # pdftotext read the pages and the text back (pdftoppm draws the page in docs/).
    chromium poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi
