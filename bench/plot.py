#!/usr/bin/env python3
"""Scaling table and plot of the benchmark.

Reads the output of `bash bench/run.sh` (the lines "scaling | solver | cells |
iterations | seconds | converged | program or kernels"), prints for each
solver its iterations and solve time (the median of the run's repetitions)
against the number of cells, and draws solve time against cells, log-log,
one line per solver, into the PNG named by --png. A solve that did not reach
its closure is left out of the plot and marked "(no closure)" in the table;
a point beyond the program's own work array (the kernels run by the harness
with a larger one) is drawn hollow and marked "*" in the table.

    python3 bench/plot.py OUTPUT.txt --png bench/solve_time.png
"""
import argparse
import collections

ap = argparse.ArgumentParser()
ap.add_argument("output")
ap.add_argument("--png")
args = ap.parse_args()

runs = collections.defaultdict(dict)  # solver -> cells -> (iterations, seconds, converged, program)
for line in open(args.output, encoding="utf-8"):
    if not line.startswith("scaling | "):
        continue
    _, name, cells, its, secs, conv, where = [f.strip() for f in line.split(" | ")]
    runs[name][int(cells)] = (int(its), float(secs), conv == "yes", where != "kernels")

sizes = sorted({c for r in runs.values() for c in r})
print("\nScaling: iterations and solve time (s) against the number of cells")
print("| solver | " + " | ".join(f"{c:,} cells" for c in sizes) + " |")
print("|---|" + "---:|" * len(sizes))
for name, r in runs.items():
    cellsText = []
    for c in sizes:
        if c in r:
            its, secs, conv, program = r[c]
            cellsText.append(
                f"{its} it, {secs:.3f} s" + ("" if conv else " (no closure)") + ("" if program else " *")
            )
        else:
            cellsText.append("-")
    print(f"| {name} | " + " | ".join(cellsText) + " |")
print("* beyond the program's own work array: the kernels run by the harness with a larger one")

if args.png:
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, ax = plt.subplots(figsize=(10.5, 5.5))
    # One colour and marker a solver: the default cycle of ten colours would
    # give two solvers the same line.
    colours = plt.get_cmap("tab20").colors
    markers = "os^Dv<>ph*"
    for k, (name, r) in enumerate(runs.items()):
        # A solve that did not reach its closure is left out of the plot.
        cs = [c for c in sorted(r) if r[c][2]]
        if cs:
            (line,) = ax.plot(
                cs,
                [r[c][1] for c in cs],
                marker=markers[k % len(markers)],
                color=colours[(2 * k) % 20 + (2 * k) // 20],
                label=name,
            )
            beyond = [c for c in cs if not r[c][3]]
            if beyond:
                ax.plot(
                    beyond,
                    [r[c][1] for c in beyond],
                    linestyle="none",
                    marker=line.get_marker(),
                    markerfacecolor="white",
                    markeredgecolor=line.get_color(),
                )
    ax.set_xscale("log")
    ax.set_yscale("log")
    ax.set_xlabel("cells")
    ax.set_ylabel("solve time at equal accuracy (s)")
    ax.set_title(
        "Steady system, one core (hollow: beyond the program's work array, kernels run by the harness;\n"
        "solves without closure left out)",
        fontsize=9,
    )
    ax.grid(True, which="both", alpha=0.3)
    ax.legend(fontsize=7, loc="upper left", bbox_to_anchor=(1.01, 1.0))
    fig.tight_layout()
    fig.savefig(args.png, dpi=110)
    print(f"plot: {args.png}")
