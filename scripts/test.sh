#!/usr/bin/env bash
# The test command: installs what is missing, then builds and runs the whole suite in the
# release build, again under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer. ThreadSanitizer leaves out the Qt tests (labels qt, e2e): Qt's own libraries,
# built without it, start threads whose locking it cannot see and reports races inside Qt.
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
