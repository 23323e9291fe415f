#!/usr/bin/env bash
# The main job: builds the programs, then runs the goal seeking of the example project as a
# batch (bermwise -c examples/batch.txt) on a copy in a scratch folder, so the repository stays
# as it is, and prints the batch log and the corrected fill height.
#   scripts/run.sh [SETTINGS]   another settings file beside the example project, for instance
#                               examples/batch-secant.txt (the secant method, with the history)
set -euo pipefail
if [[ $# -gt 0 ]]; then
    if [[ ! -f $1 ]]; then
        echo "run: no settings file $1" >&2
        exit 2
    fi
    settings=$(realpath "$1")  # as the caller named it, before the folder changes
fi
cd "$(dirname "$0")/.."
settings=${settings:-examples/batch.txt}
scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/embankment.kvp "$scratch/"
cp "$settings" "$scratch/batch.txt"
# The log is written beside the program file, so the program runs from the scratch folder too.
cp build/release/apps/bermwise/bermwise "$scratch/"
# The project as it was, in the writer's form, to compare the corrected one with.
build/release/apps/bermwise-cli/bermwise-cli fmt "$scratch/embankment.kvp" \
    -o "$scratch/before.kvp"

status=0
(cd "$scratch" && ./bermwise -c batch.txt) || status=$?
if [[ $status -ne 0 ]]; then
    echo "run: bermwise -c ended with status $status" >&2
    exit "$status"
fi

echo "== bermwise.log"
log=$(iconv -f CP932 -t UTF-8 "$scratch/bermwise.log" | tr -d '\r')
echo "$log"
echo "== corrected fill load (before, after)"
# The h lines that changed: the fill load's height, given as an elevation ("+") or thickness.
changed=$(diff <(iconv -f CP932 -t UTF-8 "$scratch/before.kvp" | tr -d '\r') \
               <(iconv -f CP932 -t UTF-8 "$scratch/embankment.kvp" | tr -d '\r') |
          grep -E '^[<>][[:space:]]*h=' || true)
echo "${changed:-(unchanged)}"
if [[ -f $scratch/bermwise.history.csv ]]; then
    echo "== bermwise.history.csv"
    tr -d '\r' <"$scratch/bermwise.history.csv"
fi

# The flag of every entry (characters 6 to 10 of its line) is 0 when its surface met the target.
if awk 'NR > 1 && substr($0, 6, 5) + 0 != 0 { failed = 1 } END { exit !failed }' <<<"$log"; then
    echo "run: an entry did not reach its target (see the log above)" >&2
    exit 1
fi
