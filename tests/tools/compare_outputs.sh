#!/usr/bin/env bash
# Runs every test model (each name file of tests/models/*/ and examples/*/, and
# each folder's vorlane.bf batch) with a given program and stores every file
# the runs leave, with the console output and the exit status.
#
#   compare_outputs.sh run EXE OUTDIR        store the outputs of EXE in OUTDIR
#   compare_outputs.sh compare EXE REFDIR    run EXE and compare byte for byte
#                                            with the outputs stored in REFDIR
#
# Used to show that a change which must not alter results leaves every
# listing, head, drawdown and budget file identical.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
mode="${1:?mode: run or compare}"
exe="$(realpath "${2:?program}")"
dest="${3:?output folder}"

run_all() {
    local out="$1" work
    work="$(mktemp -d)"
    rm -rf "$out"
    mkdir -p "$out"
    for dir in "$repo"/tests/models/*/ "$repo"/examples/*/; do
        local name
        name="$(basename "$(dirname "$dir")")_$(basename "$dir")"
        local runs=()
        for nam in "$dir"*.nam; do
            [ -e "$nam" ] && runs+=("$(basename "$nam")")
        done
        [ -e "$dir/vorlane.bf" ] && runs+=("vorlane.bf")
        for r in "${runs[@]}"; do
            local w="$work/$name/$r"
            mkdir -p "$w"
            cp -r "$dir"/. "$w"/
            if [ "$r" = "vorlane.bf" ]; then
                (cd "$w" && set +e; "$exe" < /dev/null > .stdout 2> .stderr; echo $? > .status)
            else
                rm -f "$w/vorlane.bf"
                (cd "$w" && set +e; printf '%s\n' "$r" | "$exe" > .stdout 2> .stderr; echo $? > .status)
            fi
            mkdir -p "$out/$name/$r"
            cp -r "$w"/. "$out/$name/$r"/
        done
    done
    # A message that names the working directory names a fresh temporary
    # folder in every run: the folder is written as WORKDIR, so that two runs
    # compare equal.
    grep -rlF "$work" "$out" | while IFS= read -r f; do sed -i "s|$work|WORKDIR|g" "$f"; done || true
    rm -rf "$work"
}

case "$mode" in
    run)
        run_all "$dest"
        echo "outputs stored in $dest"
        ;;
    compare)
        now="$(mktemp -d)"
        run_all "$now/out"
        if diff -r "$dest" "$now/out" > "$now/diff.txt"; then
            echo "all outputs identical to $dest ($(find "$dest" -type f | wc -l) files)"
            rm -rf "$now"
        else
            cat "$now/diff.txt" | head -50
            echo "OUTPUTS DIFFER (kept in $now/out)"
            exit 1
        fi
        ;;
    *)
        echo "unknown mode $mode" >&2
        exit 2
        ;;
esac
