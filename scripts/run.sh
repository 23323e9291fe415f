#!/usr/bin/env bash
# The main job: builds the programs, then rewrites a copy of the example project in a scratch
# folder in the writer's form, so the repository stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/embankment.kvp "$scratch/"
build/release/apps/bermwise-cli/bermwise-cli fmt "$scratch/embankment.kvp"
echo "rewritten: $scratch/embankment.kvp"
iconv -f CP932 -t UTF-8 "$scratch/embankment.kvp"
