#!/usr/bin/env bash
# Run one fuzz target for a while:  fuzz/run.sh <target> <seconds> [libFuzzer options]
# <target> is the name of a fuzz_<target>.cpp in this folder (name_file, word,
# format, array, bas, oc, list, gfd, hfb, tlk, ibs, res, fhb, str). The target is
# built first with $FUZZ_CXX (default clang++) in $FUZZ_BUILD (default
# build-fuzz at the top of the tree); FUZZ_REBUILD=0 skips the build, as for
# several runs at once on one build.
# The seed corpus fuzz/corpus/<target> is read, never written; new inputs go
# to $FUZZ_BUILD/corpus/<target> and crashes to $FUZZ_BUILD/artifacts/<target>/.
# Paths are absolute because the targets work in a private directory of their
# own. The exit status is non-zero when the target found a fault.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
target="${1:?usage: fuzz/run.sh <target> <seconds> [libFuzzer options]}"
seconds="${2:?usage: fuzz/run.sh <target> <seconds> [libFuzzer options]}"
shift 2
build="${FUZZ_BUILD:-$root/build-fuzz}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ ! -x "$build/fuzz_$target" ] || [ "${FUZZ_REBUILD:-1}" = 1 ]; then
  cxx="${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}"
  cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
  cmake --build "$build" --target "fuzz_$target" -j "${FUZZ_JOBS:-4}" >/dev/null
fi

work="$build/corpus/$target"
artifacts="$build/artifacts/$target"
mkdir -p "$work" "$artifacts"
# Standard output (the program's console messages) is closed; libFuzzer
# reports on standard error.
tmp="$(mktemp -d "${FUZZ_TMP:-/dev/shm}/vorlane-fuzz-$target.XXXXXX" 2>/dev/null || mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
status=0
TMPDIR="$tmp" "$build/fuzz_$target" "$work" "$here/corpus/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
  -dict="$here/vorlane.dict" -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" || status=$?
exit "$status"
