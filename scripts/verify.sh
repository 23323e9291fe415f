#!/usr/bin/env bash
# The verification record: builds the verification program and runs it into docs/, where it
# writes verification.md (one row per check: case, quantity, expected, calculated, tolerance,
# pass, time, and the machine it ran on) with the charts verification-terzaghi.svg and
# verification-drain.svg, then the settlement-plate methods' section (monitoring_verification:
# verification-monitoring.md, and the same section at the end of verification.md). Ends with a
# non-zero status when any row fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release --target verification -j 6
build/release/tests/verification/verification --out docs
# The settlement-plate methods' section, at the end of the record just written.
cmake --build --preset release --target monitoring_verification -j 6
build/release/tests/verification/monitoring_verification --out docs --into docs/verification.md
