#!/usr/bin/env bash
# The charts of the example project as a user gets them: on a copy in a scratch folder as it is
# shipped (one output step per stage; the time charts calculate it again in memory for every
# time step), the goal seeking of examples/batch.txt (target 3.000 m, allowed error 0.05 m, at
# most 10 calculations) and then `bermwise-cli plot --chart all --target 3`, in Japanese and in
# English. The time charts are also converted to PNG for the README and the docs, in colour
# and in grey (as printed in black and white).
#
#   scripts/plots.sh [BUILD-FOLDER [OUT-FOLDER]]    # defaults build/release and docs/charts
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs/charts}
cli="$build/apps/bermwise-cli/bermwise-cli"
if [[ ! -x $cli ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target bermwise-cli -j 6
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/embankment.kvp "$scratch/embankment.kvp"
status=0
"$cli" seek "$scratch/embankment.kvp" --target 3 --allow 0.05 --max 10 >"$scratch/seek.txt" ||
    status=$?
if [[ $status -ne 0 ]]; then
    cat "$scratch/seek.txt" >&2
    echo "plots: the goal seeking ended with status $status" >&2
    exit 1
fi

mkdir -p "$out" "$out/en"
"$cli" plot "$scratch/embankment.kvp" --chart all --target 3 --out "$out" >/dev/null
"$cli" plot "$scratch/embankment.kvp" --chart all --target 3 --lang en --out "$out/en" >/dev/null
for chart in settlement settlement-log surface; do
    rsvg-convert --background-color=white "$out/embankment-$chart.svg" \
        -o "$out/embankment-$chart.png"
    convert "$out/embankment-$chart.png" -colorspace Gray "$out/embankment-$chart-grey.png"
done
ls "$out"/*.svg "$out"/en/*.svg "$out"/*.png
