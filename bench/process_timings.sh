#!/usr/bin/env bash
# Whole-process timings of bermwise-cli on the benchmark project (999 elements x 1000 steps)
# beside the floor process, for one or more builds in one run, so that before and after are
# measured on the same machine at the same time:
#
#   bench/process_timings.sh build/release [OTHER-BUILD ...]     (RUNS=5 by default)
#
# Each figure is the median wall time of RUNS runs, in seconds. The files go to a scratch folder
# below $TMPDIR (default /tmp).
set -euo pipefail
runs=${RUNS:-5}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bermwise_timings.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
example="$(cd "$(dirname "$0")/.." && pwd)/examples/embankment.kvp"

first="$1"
"$first/bench/write_bench_project" "$scratch/none.kvp" 1000 0
"$first/bench/write_bench_project" "$scratch/full.kvp" 1000 2
cp "$example" "$scratch/example.kvp"

# median TIME of a command run $runs times (its output discarded)
median() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        times+=("$(((end - start) / 1000))")  # microseconds
    done
    printf '%s\n' "${times[@]}" | sort -n |
        awk '{a[NR]=$1} END {printf "%.3f", a[int((NR+1)/2)] / 1e6}'
}

printf '%-28s' "figure [s]"
for build in "$@"; do printf '%16s' "$(basename "$(dirname "$build")")/$(basename "$build")"; done
echo
row() {
    local name="$1"
    shift
    printf '%-28s' "$name"
    for build in "${builds[@]}"; do
        local cli="$build/apps/bermwise-cli/bermwise-cli"
        printf '%16s' "$(median "${@//@CLI@/$cli}")"
    done
    echo
}
builds=("$@")
# The project with its results (94 MB): written once by the first build.
"$first/apps/bermwise-cli/bermwise-cli" calc "$scratch/full.kvp" --csv "$scratch/w.csv" \
    >/dev/null
cp "$scratch/full.kvp" "$scratch/results.kvp"
"$first/apps/bermwise-cli/bermwise-cli" calc "$scratch/results.kvp" --csv "$scratch/w.csv" \
    --write >/dev/null

printf '%-28s' "floor process"
for build in "$@"; do printf '%16s' "$(median "$build/bench/floor_process")"; done
echo
row "calc, no output" @CLI@ calc "$scratch/none.kvp" --csv "$scratch/none.csv"
row "calc, full output" @CLI@ calc "$scratch/full.kvp" --csv "$scratch/full.csv"
row "start-up (check example)" @CLI@ check "$scratch/example.kvp"
row "read 94 MB (check)" @CLI@ check "$scratch/results.kvp"
row "read + write 94 MB (fmt)" @CLI@ fmt "$scratch/results.kvp" -o "$scratch/copy.kvp"
row "calc --write on it" @CLI@ calc "$scratch/results.kvp" --csv "$scratch/r.csv" --write
