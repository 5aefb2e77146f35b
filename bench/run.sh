#!/usr/bin/env bash
# Build the benchmark in Release, generate the benchmark models and print the
# tables: the solvers side by side on one steady system at two sizes, the
# machine's own figures and the bound of the conjugate-gradient iteration on
# it, the transient run with the share of time in the solver, the ratios of
# the goals, the steady system at about 250,000 and 1,000,000 cells
# (SCALING=0 leaves these out), a scaling table and its plot
# (bench/solve_time.png).
#
#   bash bench/run.sh            # everything
#   RUNS=5 bash bench/run.sh     # timed repetitions per measurement (default 3)
#   PROFILE=1 bash bench/run.sh  # also profile the transient run with perf
#
# On a fresh Debian machine it installs what it needs (Eigen, hypre, MPI,
# matplotlib, a compiler, CMake) through apt-get when run as root. Every
# measurement runs on one core (OMP_NUM_THREADS=1, pinned with taskset).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
work="${WORK_DIR:-$build/bench-models}"
runs="${RUNS:-3}"

need=()
[ -f /usr/include/eigen3/Eigen/Core ] || need+=(libeigen3-dev)
[ -f /usr/include/hypre/HYPRE.h ] || need+=(libhypre-dev)
# The plot uses Debian's own Python, whatever python3 comes first on PATH.
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null || need+=(python3-matplotlib)
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v python3 >/dev/null || need+=(python3)
if [ "${PROFILE:-0}" = 1 ] && ! command -v perf >/dev/null; then need+=(linux-perf); fi
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update
        DEBIAN_FRONTEND=noninteractive apt-get install -y "${need[@]}"
    else
        echo "missing: ${need[*]} (install them, or run as root)" >&2
        exit 1
    fi
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVORLANE_BENCH=ON -DVORLANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"${JOBS:-4}" --target vorlane vorlane_bench >/dev/null
# The last core (counted before OMP_NUM_THREADS, which nproc obeys).
core="$(( $(nproc) - 1 ))"
cores="$(nproc)"
export OMP_NUM_THREADS=1
bench="taskset -c $core $build/bench/vorlane_bench"
out="$build/bench-output.txt"
: > "$out"
program="$build/vorlane"

echo "machine: $(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo | head -1), $cores cores," \
     "$(awk '/^MemTotal:/{printf "%.0f", $2/1048576}' /proc/meminfo) GiB; $(g++ --version | head -1)"
echo "load at the start: $(cut -d' ' -f1-3 /proc/loadavg)"

for size in "100 100 7" "100 50 7"; do
    set -- $size
    dir="$work/steady-$1x$2x$3"
    rm -rf "$dir"
    python3 "$here/make_model.py" "$dir" --cols "$1" --rows "$2" --layers "$3" --run steady
    $bench solvers "$dir" --runs "$runs" | tee -a "$out"
done

for size in "100 100 7" "100 50 7"; do
    set -- $size
    dir="$work/transient-$1x$2x$3"
    rm -rf "$dir"
    python3 "$here/make_model.py" "$dir" --cols "$1" --rows "$2" --layers "$3" --run transient
    $bench transient "$dir" --runs "$runs" | tee -a "$out"
    cp "$dir/pcg.hds" "$dir/harness.hds"
    # The same input through the program itself (wall time of the whole
    # process, median of the runs).
    python3 - "$dir" "$program" "$runs" "$1 x $2 x $3" "$core" <<'PY'
import statistics, subprocess, sys, time
d, prog, runs, size, core = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
t = []
for _ in range(runs):
    t0 = time.perf_counter()
    subprocess.run(["taskset", "-c", core, prog], cwd=d, input=b"pcg.nam\n", stdout=subprocess.DEVNULL, check=True)
    t.append(time.perf_counter() - t0)
print(f"The program itself on the same input ({size}): {statistics.median(t):.3f} s (median of {runs})")
PY
    if cmp -s "$dir/pcg.hds" "$dir/harness.hds"; then
        echo "Its head file is byte for byte the one the harness wrote."
    else
        echo "WARNING: the program's head file differs from the harness's" >&2
    fi
done

# Scaling: the steady system at about 250,000 and 1,000,000 cells, the
# reference head from a tightly closed CG (the direct factorisation takes too
# long there). DE4's band is left out at both sizes; SIP and SOR, which need
# thousands of iterations there, run at 250,000 cells only, and so does
# Eigen's CG in AMD order (slower than in natural order, it is left out at
# 1,000,000 cells to keep the run shorter).
# Both sizes are beyond the program's own work array: the harness runs the
# kernels with a larger one, and its rows say so.
if [ "${SCALING:-1}" = 1 ]; then
    for size in "189 189 7 SOR|SIP|Eigen|" "378 378 7 natural|"; do
        set -- $size
        dir="$work/steady-$1x$2x$3"
        rm -rf "$dir"
        python3 "$here/make_model.py" "$dir" --cols "$1" --rows "$2" --layers "$3" --run steady
        $bench solvers "$dir" --runs "$runs" --reference iterative --only "${4:-}modified|hypre" | tee -a "$out"
    done
fi

# The ratios of the goals, gathered from the runs above, and the scaling
# table with its plot.
echo
echo "Ratios (measured in this run):"
grep '^ratio | ' "$out" | sed 's/^ratio | /| /; s/$/ |/'
/usr/bin/python3 "$here/plot.py" "$out" --png "${PLOT:-$here/solve_time.png}"
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "${PROFILE:-0}" = 1 ]; then
    # A second build whose kernels stay separate functions (inlining of
    # whole functions off), so the profile names them; the transient run
    # through the program, sampled by perf.
    prof="$build-profile"
    cmake -S "$root" -B "$prof" -DCMAKE_BUILD_TYPE=Release -DVORLANE_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="-g -fno-inline-functions -fno-inline-small-functions -fno-inline-functions-called-once" >/dev/null
    cmake --build "$prof" -j"$(nproc)" --target vorlane >/dev/null
    dir="$work/transient-100x100x7"
    echo
    echo "Profile of the transient run (perf, share of samples by routine):"
    (cd "$dir" && echo pcg.nam | perf record -q -o perf.data "$prof/vorlane" >/dev/null 2>&1 &&
        perf report -i perf.data --stdio --sort symbol 2>/dev/null | grep -v '^#' | grep -v '^$' | head -8 |
        sed -e 's/(anonymous namespace):://g' -e 's/  */ /g' | cut -c1-110)
fi
