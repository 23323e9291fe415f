#!/usr/bin/env bash
# The charts of the example project as scripts/plots.sh draws them for docs/, drawn here into a
# scratch folder by the real bermwise-cli: every file must parse as XML (xmllint) and render
# (rsvg-convert) to a picture of the chart's size with its title block.
#   example_charts_test.sh BUILD-FOLDER SCRATCH-FOLDER
set -euo pipefail
build=$1
out=$2
here=$(dirname "$0")
rm -rf "$out"
"$here/../../scripts/plots.sh" "$build" "$out" >/dev/null
count=0
for svg in "$out"/*.svg "$out"/en/*.svg; do
    xmllint --noout "$svg"
    rsvg-convert --background-color=white "$svg" -o "$svg.png"
    size=$(file "$svg.png")
    if [[ $size != *"800 x 512"* ]]; then
        echo "$svg rendered as: $size" >&2
        exit 1
    fi
    count=$((count + 1))
done
# The five of the results and the three of the steps of the calculation: the degree of
# consolidation (linear and log time) and the settlement of each layer.
if [[ $count -ne 16 ]]; then
    echo "expected 16 charts (eight in each language), found $count" >&2
    exit 1
fi
grep -q '目標標高 3 m' "$out/embankment-surface.svg"
grep -q 'Target elevation 3 m' "$out/en/embankment-surface.svg"
grep -q '一次盛土 1.5m' "$out/embankment-settlement.svg"
echo "example charts: $count files parse and render"
