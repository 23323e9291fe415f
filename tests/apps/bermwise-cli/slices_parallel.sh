#!/usr/bin/env bash
# slices_parallel.sh CLI EXAMPLE WORK: the probabilistic goal seek of the example, once in one
# run and once as rounds of four slices side by side under GNU parallel, each round merged to
# find the next height; the merged answer must be the one run's, to the last printed digit.
set -euo pipefail
cli=$1
example=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
cp "$example" site.kvp
cat >ground.txt <<'GROUND'
compressibility = lognormal 0.25
permeability = lognormal 0.5 1,3
yield = lognormal 0.2
boundary 2 = normal 0.3
correlation = compressibility permeability 0.5
GROUND
run=(seek site.kvp --target 3 --allow 0.01 --uncertain ground.txt --samples 160 --seed 11)
# The merge takes the samples' number, seed and sampling from the slices.
merge=(seek site.kvp --target 3 --allow 0.01 --uncertain ground.txt)

"$cli" "${run[@]}" >one.txt

heights=()  # the first round calculates the project's own height
rounds=0
while :; do
    rounds=$((rounds + 1))
    if ((rounds > 10)); then
        echo "no answer after 10 rounds" >&2
        exit 1
    fi
    round=$(printf %02d "$rounds")
    parallel --halt now,fail=1 "$cli" "${run[@]}" --threads 2 --slice {} "${heights[@]}" \
        --out "round-$round-{#}.txt" ::: 1:40 41:80 81:120 121:160
    code=0
    "$cli" "${merge[@]}" --merge round-*.txt >merged.txt || code=$?
    if ((code == 0)); then break; fi
    if ((code != 3)); then
        echo "the merge failed with exit code $code" >&2
        exit 1
    fi
    next=$(awk -F'\t' '$1 == "次の高さ" { print $2 }' merged.txt)
    heights=(--heights "$next")
done

if ((rounds < 2)); then
    echo "the seek ended at the project's own height: nothing was merged over rounds" >&2
    exit 1
fi
# Everything but the seconds: the height, the quantile, mean, spread, shares and counts.
if ! diff <(grep -v '^秒' one.txt) <(grep -v '^秒' merged.txt); then
    echo "the merged slices differ from the one run" >&2
    exit 1
fi
grep -q '^到達標高' merged.txt
echo "rounds: $rounds"
