#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite in the
# release build, again under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer. ThreadSanitizer leaves out the Qt tests (labels qt, e2e): Qt's own libraries,
# built without it, start threads whose locking it cannot see and reports races inside Qt.
# Then the Windows build's suite under Wine (it compares its programs with the release build's).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
for preset in release asan tsan; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done

echo "== windows"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
# The prefix is made and one Wine server started before the tests, outside CTest; it is
# stopped again when the tests are done.
trap 'WINEPREFIX="$PWD/build/windows/wine-prefix" wineserver -k 2>/dev/null || true' EXIT
scripts/wine-prefix.sh build/windows
# Now and then Wine fails to start a test program at all (it ends at once, with no output and a
# failure status; seen about once in a few thousand starts here, never twice in a row): a test that
# fails so is run again, up to three times in all. A test that really fails fails every time.
ctest --preset windows -j "$jobs" --repeat until-pass:3
