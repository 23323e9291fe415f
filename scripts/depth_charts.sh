#!/usr/bin/env bash
# The depth charts and the charts of every step of the example project as it is shipped (one
# output step per stage), as PNG pictures in colour and in grey, the way a black-and-white
# printer gives them: `bermwise-cli calc --write` on a copy, then `bermwise-cli plot` of the
# isochrones, the stresses, the degree of consolidation (linear and log time) and the
# settlement of each layer, drawn by rsvg-convert (librsvg2-bin); the grey ones through an SVG
# filter that keeps only the luminance.
#
#   scripts/depth_charts.sh [BUILD-FOLDER [OUT-FOLDER]]    # defaults build/release, docs/charts/depth
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
out=${2:-docs/charts/depth}
cli="$build/apps/bermwise-cli/bermwise-cli"
[[ -x $cli ]] || { echo "depth_charts: build bermwise-cli first ($cli)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp examples/embankment.kvp "$scratch/embankment.kvp"
"$cli" calc "$scratch/embankment.kvp" --write >"$scratch/calc.txt" || {
    cat "$scratch/calc.txt" >&2
    echo "depth_charts: the calculation of the example failed" >&2
    exit 1
}

mkdir -p "$out"
for chart in isochrones stress consolidation consolidation-log layer-settlement; do
    svg="$scratch/embankment-$chart.svg"
    if ! "$cli" plot "$scratch/embankment.kvp" --chart "$chart" --out "$svg" >/dev/null; then
        echo "depth_charts: no $chart chart" >&2
        exit 1
    fi
    rsvg-convert --background-color=white "$svg" -o "$out/embankment-$chart.png"
    # The whole picture inside a group whose filter turns every colour into its grey.
    sed -e '0,/<svg [^>]*>/s||&<filter id="grey"><feColorMatrix type="saturate" values="0"/></filter><g filter="url(#grey)">|' \
        -e 's|</svg>|</g></svg>|' "$svg" >"$scratch/grey.svg"
    rsvg-convert --background-color=white "$scratch/grey.svg" -o "$out/embankment-$chart-grey.png"
done
ls "$out"/*.png
