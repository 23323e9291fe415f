#!/usr/bin/env bash
# The document and layer checks must fail on a breach, not only pass on the tree: each breach is
# made in a copy of the checkout, and the check must name it.
set -euo pipefail
source_dir=$1
check="python3 $source_dir/scripts/check_sources.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 cp --parents -t "$work/tree" 2>/dev/null || true)
git -C "$work/tree" init -q
git -C "$work/tree" add -A
git -C "$work/tree" -c user.name=check -c user.email=check@localhost commit -qm tree
copy() {  # the tree as it was, before the next breach
    git -C "$work/tree" reset -q --hard
    git -C "$work/tree" clean -fdq
}
expect_fault() {  # what, check (with its arguments), text the output must hold
    local out
    # shellcheck disable=SC2086  # the check's words are split on purpose
    if out=$($check $2 --root "$work/tree" 2>&1); then
        echo "FAIL: $1 passed the $2 check"; exit 1
    fi
    grep -qF "$3" <<<"$out" || { echo "FAIL: $1: the $2 check did not say '$3':"; echo "$out"; exit 1; }
    echo "ok: $1"
}
copy
$check table --root "$work/tree" >/dev/null && $check layers --root "$work/tree" >/dev/null ||
    { echo "FAIL: the checks fail on the unchanged tree"; exit 1; }
echo "ok: the unchanged tree passes"

copy
sed -i '1s/.* - .*/\/\/ text\/paths.h - something else entirely/' "$work/tree/text/paths.h"
expect_fault "a first comment changed" table "stale or wrong row"

copy
printf '// text/new_file.h - a file nobody listed.\n#pragma once\n' >"$work/tree/text/new_file.h"
(cd "$work/tree" && git add text/new_file.h)
expect_fault "a new file" table "missing row"

copy
sed -i '0,/#include/s//#include "shell\/addin.h"\n#include/' "$work/tree/engine/core/drains.h"
expect_fault "an include upwards" layers "engine/ may not include from shell/"

copy
sed -i '0,/#include/s//#include <unistd.h>\n#include/' "$work/tree/text/paths.cpp"
expect_fault "a system header in a plain layer" layers "a system or toolkit header"

copy
sed -i '0,/#include/s//#include "platform\/posix\/descriptor.h"\n#include/' "$work/tree/project/reader.cpp"
expect_fault "a backend reached from a plain layer" layers "a platform backend reached"

copy
sed -i '0,/#include/s//#include "engine\/control\/calculation.h"\n#include/' "$work/tree/engine/core/drains.cpp"
expect_fault "the core including the driver" layers "engine/core may not include from engine/control"

copy
$check format text/paths.cpp --root "$work/tree" >/dev/null ||
    { echo "FAIL: text/paths.cpp is off the project's form in the unchanged tree"; exit 1; }
printf '// a line\nint  badly ;\n' >>"$work/tree/text/paths.cpp"
expect_fault "a line off the project's form" "format text/paths.cpp" "not in the form .clang-format gives"
