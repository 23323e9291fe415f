#!/usr/bin/env bash
# The charts of the example project: on a copy in a scratch folder, with results at every time
# step (result=2 in every stage, so that the curves have a point per step rather than one per
# stage), the goal seeking of examples/batch.txt (target 3.000 m, allowed error 0.05 m, at most
# 10 calculations) and then `bermwise-cli plot --chart all --target 3`, in Japanese and in
# English. The settlement chart is also converted to PNG for the README.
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
# The stage keys are ASCII lines: the code page 932 text around them stays as it is.
sed -e 's/^\( *\)result=1\r$/\1result=2\r/' examples/embankment.kvp >"$scratch/embankment.kvp"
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
rsvg-convert --background-color=white "$out/embankment-settlement.svg" \
    -o "$out/embankment-settlement.png"
ls "$out"/*.svg "$out"/en/*.svg "$out"/*.png
