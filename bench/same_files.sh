#!/usr/bin/env bash
# Run every name file of tests/models/*/ and every example through a program
# and write one line per output file: model, name file, file, checksum. Two
# programs (before and after a change) give two lists that must be equal:
#
#   bash bench/same_files.sh OLD/vorlane > old.txt
#   bash bench/same_files.sh NEW/vorlane > new.txt
#   diff old.txt new.txt && echo identical
#
# Each name file runs in a fresh copy of its model folder; a folder with a
# batch file (vorlane.bf) also runs once with that batch file. A generated
# benchmark model (bench/make_model.py) runs with each of its solvers too.
set -euo pipefail
program="$(realpath "$1")"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A fixed scratch folder: some messages name the working directory.
scratch="${TMPDIR:-/tmp}/vorlane-same-files"
rm -rf "$scratch"
mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT

run() {  # folder, label, name file or "" for the batch file
    local src="$1" label="$2" nam="$3" dir="$scratch/run"
    rm -rf "$dir"
    cp -r "$src" "$dir"
    (cd "$dir" && find . -type f | sort > "$scratch/before")
    local status=0
    if [ -n "$nam" ]; then
        (cd "$dir" && printf '%s\n' "$nam" | timeout 600 "$program" >"$scratch/stdout" 2>&1) || status=$?
    else
        (cd "$dir" && timeout 600 "$program" </dev/null >"$scratch/stdout" 2>&1) || status=$?
    fi
    echo "$label status $status"
    echo "$label stdout $(md5sum < "$scratch/stdout" | cut -d' ' -f1)"
    (cd "$dir" && find . -type f | sort | while read -r f; do
        if ! grep -qxF "$f" "$scratch/before" || ! cmp -s "$f" "$src/$f"; then
            echo "$label $f $(md5sum < "$f" | cut -d' ' -f1)"
        fi
    done)
}

# Also a generated benchmark model with seven layers, transient, every solver.
python3 "$root/bench/make_model.py" "$scratch/generated" --cols 37 --rows 23 --layers 7 --run transient >/dev/null

for dir in "$root"/tests/models/*/ "$root"/examples/*/ "$scratch/generated/"; do
    dir="${dir%/}"
    name="$(basename "$dir")"
    for nam in "$dir"/*.nam; do
        [ -e "$nam" ] || continue
        run "$dir" "$name/$(basename "$nam")" "$(basename "$nam")"
    done
    if [ -f "$dir/vorlane.bf" ]; then run "$dir" "$name/vorlane.bf" ""; fi
done
