#!/usr/bin/env bash
# Whole-process timings of bermwise-cli on the benchmark project (999 elements in three layers)
# beside the floor process at the same size, for one or more builds in one run, so that before
# and after are measured on the same machine at the same time:
#
#   bench/process_timings.sh build/release [OTHER-BUILD ...]     (RUNS=5 by default)
#
# Each time is the median wall time of RUNS runs, in seconds; memory is the largest resident
# size of one run, in MiB; syncs are counted with strace. The projects are written by the last
# build given (the newest, which knows every size). LARGE=1 adds the rows of 999 x 10 000 steps
# (a CSV of about 1 GB and a project of 0.9 GB: minutes, and 3 GB of room below $TMPDIR).
# HUGE=1 adds the peak memory of re-reading the largest project a calculation may leave, 999 x
# 32 767 steps (a project of 3.1 GB and its CSV of 3.3 GB while it is made: 7 GB of room).
# WINDOWS="build/windows [OTHER ...]" adds the rows of Windows builds under Wine (the first
# one's prefix, as scripts/wine-prefix.sh made it, through scripts/wine-run.sh), Wine's own
# start-up taken out. The ratios at the end set each time against its floor (the Windows
# numerics against the newest Linux build's). The files go to a scratch folder below $TMPDIR
# (default /tmp). Every row at once, as the performance notes give them:
#
#   RUNS=5 LARGE=1 HUGE=1 WINDOWS="WIN-BUILD ..." bench/process_timings.sh BUILD ...
set -euo pipefail
runs=${RUNS:-5}
large=${LARGE:-0}
huge=${HUGE:-0}
windows=${WINDOWS:-}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bermwise_timings.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
example="$(cd "$(dirname "$0")/.." && pwd)/examples/embankment.kvp"

builds=("$@")
newest="${builds[${#builds[@]} - 1]}"
write() { "$newest/bench/write_bench_project" "$@"; }
write "$scratch/none.kvp" 1000 0
write "$scratch/full.kvp" 1000 2
write "$scratch/small.kvp" 100 0 50
write "$scratch/full50.kvp" 10000 2 50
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

# largest resident size of one run, MiB
peak() {
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'
}

# fsync and fdatasync calls of one run, every thread
syncs() {
    strace -f -qq -e trace=fsync,fdatasync -o "$scratch/strace.txt" "$@" >/dev/null 2>&1 || true
    grep -c 'sync(' "$scratch/strace.txt" || true
}

printf '%-34s' "figure [s]"
for build in "$@"; do printf ' %24s' "$(basename "$(dirname "$build")")/$(basename "$build")"; done
echo
# Every figure printed, by "ROW NAME|BUILD", for the ratios at the end.
declare -A figures
# row NAME MEASURE ARGS...: MEASURE (median, peak or syncs) of ARGS for every build, @CLI@
# standing for its bermwise-cli and @FLOOR@ for its floor process
row() {
    local name="$1" measure="$2"
    shift 2
    printf '%-34s' "$name"
    for build in "${builds[@]}"; do
        local args=("${@//@CLI@/$build/apps/bermwise-cli/bermwise-cli}")
        # The floor is the same program in every build: the newest's, which takes its size.
        args=("${args[@]//@FLOOR@/$newest/bench/floor_process}")
        local figure
        figure=$("$measure" "${args[@]}")
        figures["$name|$build"]=$figure
        printf ' %24s' "$figure"
    done
    echo
}
# ratio NAME ROW FLOOR-ROW [FLOOR-BUILD]: ROW / FLOOR-ROW for every build (the floor of
# FLOOR-BUILD when given, else of the same build)
ratio() {
    local name="$1" over="$2" under="$3" floorBuild="${4:-}"
    printf '%-34s' "$name"
    for build in "${builds[@]}"; do
        local a=${figures["$over|$build"]:-} b=${figures["$under|${floorBuild:-$build}"]:-}
        if [ -n "$a" ] && [ -n "$b" ]; then
            printf ' %24s' "$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.1f x", (b > 0 ? a / b : 0)}')"
        else
            printf ' %24s' "-"
        fi
    done
    echo
}
cli="$newest/apps/bermwise-cli/bermwise-cli"
# The project with its results (94 MB): written once by the newest build.
"$cli" calc "$scratch/full.kvp" --csv "$scratch/w.csv" >/dev/null
cp "$scratch/full.kvp" "$scratch/results.kvp"
"$cli" calc "$scratch/results.kvp" --csv "$scratch/w.csv" --write >/dev/null

row "floor process" median @FLOOR@
row "calc, no output" median @CLI@ calc "$scratch/none.kvp" --csv "$scratch/none.csv"
row "calc, full output" median @CLI@ calc "$scratch/full.kvp" --csv "$scratch/full.csv"
row "start-up (check example)" median @CLI@ check "$scratch/example.kvp"
row "read 94 MB (check)" median @CLI@ check "$scratch/results.kvp"
row "read + write 94 MB (fmt)" median @CLI@ fmt "$scratch/results.kvp" -o "$scratch/copy.kvp"
row "calc --write on it" median @CLI@ calc "$scratch/results.kvp" --csv "$scratch/r.csv" --write
row "floor process, 50 x 100" median @FLOOR@ 50 100
row "calc 50 x 100, no output" median @CLI@ calc "$scratch/small.kvp" --csv "$scratch/small.csv"
row "floor process, 50 x 10000" median @FLOOR@ 50 10000
row "calc 50 x 10000, full output" median @CLI@ calc "$scratch/full50.kvp" --csv "$scratch/f50.csv"
row "peak MiB, check of 94 MB" peak @CLI@ check "$scratch/results.kvp"
row "peak MiB, calc --write of 94 MB" peak @CLI@ calc "$scratch/results.kvp" --csv "$scratch/r.csv" \
    --write
row "syncs, calc 50 x 100" syncs @CLI@ calc "$scratch/small.kvp" --csv "$scratch/small.csv"
# A seek writes its fill height back: every run starts from a fresh copy (8 calculations).
cat >"$scratch/fresh_seek.sh" <<SEEK
cp "$scratch/small.kvp" "$scratch/seek.kvp"
exec "\$1" seek "$scratch/seek.kvp" --target 31 --allow 0.001
SEEK
row "syncs, seek of 50 x 100" syncs bash "$scratch/fresh_seek.sh" @CLI@
row "seek of 50 x 100" median bash "$scratch/fresh_seek.sh" @CLI@

if [ "$large" = 1 ]; then
    write "$scratch/full10k.kvp" 10000 2
    "$cli" calc "$scratch/full10k.kvp" --csv "$scratch/w.csv" --write >/dev/null
    rm -f "$scratch/w.csv"
    row "floor process, 999 x 10000" median @FLOOR@ 999 10000
    row "calc 999 x 10000, full output" median @CLI@ calc "$scratch/full10k.kvp" --csv \
        "$scratch/f10k.csv"
    rm -f "$scratch/f10k.csv"
    row "peak MiB, check of 999 x 10000" peak @CLI@ check "$scratch/full10k.kvp"
    row "peak MiB, calc --write of it" peak @CLI@ calc "$scratch/full10k.kvp" --csv \
        "$scratch/f10k.csv" --write
    rm -f "$scratch/f10k.csv" "$scratch/full10k.kvp"
fi

if [ "$huge" = 1 ]; then
    write "$scratch/full32k.kvp" 32767 2
    "$cli" calc "$scratch/full32k.kvp" --csv "$scratch/w.csv" --write >/dev/null
    rm -f "$scratch/w.csv"
    row "peak MiB, check of 999 x 32767" peak @CLI@ check "$scratch/full32k.kvp"
    rm -f "$scratch/full32k.kvp"
fi

if [ -n "$windows" ]; then
    # Windows builds (no benchmarks of their own): the numerics and a read of 94 MB, each less
    # what Wine and the program's loading cost (a run of `--help`), one column per build. The
    # numerics are a calculation long enough (999 x 20 000 steps, no output: about half a second)
    # that Wine's start-up, which varies by tens of milliseconds from run to run, is a small part
    # of it; the newest Linux build calculates the same project for the ratio.
    write "$scratch/none20k.kvp" 20000 0
    linux20k=$(median "$cli" calc "$scratch/none20k.kvp" --csv "$scratch/ln.csv")
    read -r -a wbuilds <<<"$windows"
    # Wine takes its prefix only as an absolute path.
    for i in "${!wbuilds[@]}"; do wbuilds[i]=$(realpath "${wbuilds[i]}"); done
    wine=("$(cd "$(dirname "$0")/.." && pwd)/scripts/wine-run.sh" "${wbuilds[0]}")
    printf '%-34s' "Windows [s]"
    for w in "${wbuilds[@]}"; do printf ' %24s' "$(basename "$(dirname "$w")")/$(basename "$w")"; done
    echo
    starts=() calcs=() reads=()
    for w in "${wbuilds[@]}"; do
        wcli="$w/apps/bermwise-cli/bermwise-cli.exe"
        "${wine[@]}" "$wcli" --help >/dev/null 2>&1 || true  # Wine started outside the timings
        start=$(median "${wine[@]}" "$wcli" --help)
        calc=$(median "${wine[@]}" "$wcli" calc "$scratch/none20k.kvp" --csv "$scratch/wn.csv")
        read=$(median "${wine[@]}" "$wcli" check "$scratch/results.kvp")
        starts+=("$start")
        calcs+=("$(awk -v a="$calc" -v b="$start" 'BEGIN {printf "%.3f", a - b}')")
        reads+=("$(awk -v a="$read" -v b="$start" 'BEGIN {printf "%.3f", a - b}')")
    done
    printf '%-34s' "start-up (--help)"
    printf ' %24s' "${starts[@]}"
    echo
    printf '%-34s' "calc 999 x 20000, less start-up"
    printf ' %24s' "${calcs[@]}"
    echo
    printf '%-34s' "the same on Linux (newest)"
    printf ' %24s' "$linux20k"
    echo
    printf '%-34s' "read 94 MB (check), less start-up"
    printf ' %24s' "${reads[@]}"
    echo
    printf '%-34s' "Windows numerics / newest Linux's"
    for calc in "${calcs[@]}"; do
        printf ' %24s' "$(awk -v a="$calc" -v b="$linux20k" \
            'BEGIN {printf "%.2f x", (b > 0 ? a / b : 0)}')"
    done
    echo
fi

printf '%-34s' "against the floor"
for build in "$@"; do printf ' %24s' "$(basename "$(dirname "$build")")/$(basename "$build")"; done
echo
ratio "full output, 50 x 10000" "calc 50 x 10000, full output" "floor process, 50 x 10000"
ratio "full output, 999 x 1000" "calc, full output" "floor process"
if [ "$large" = 1 ]; then
    ratio "full output, 999 x 10000" "calc 999 x 10000, full output" "floor process, 999 x 10000"
fi
ratio "start-up + calc 50 x 100" "calc 50 x 100, no output" "floor process, 50 x 100"
