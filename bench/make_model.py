#!/usr/bin/env python3
"""Write the benchmark model as ordinary input files of the simulator.

A confined aquifer of NLAYS layers on an NCOLS x NROWS grid of 100 x 100
cells. Every cell gets its own transmissivity, log-normal with median
100 m2/d and a standard deviation of ln T of 1.5 (cells drawn independently
from one fixed seed, so the same files come out on every machine). The
vertical conductance between two stacked cells is 10 % of their harmonic
mean transmissivity: the leakance VCONT = 0.1 * Thm / (DELR * DELC). The
first and last columns of every layer hold constant heads (100 m and 90 m);
one well in the middle of layer 4 pumps.

Two runs share the grid:
  steady     one steady-state period of one step (used for the solver
             side by side);
  transient  10 stress periods of 5 growing steps, the well rate changing
             each period, heads and cell-by-cell budgets saved every step.

Usage: make_model.py DIR [--cols N] [--rows N] [--layers N]
                         [--run steady|transient]
Writes the shared input (bench.bas, .bcf, .wel, .oc), one input file for
each solver, and one name file for each solver: DIR/pcg.nam, sip.nam,
sor.nam, de4.nam. Each name file gives its run its own listing, head and
budget files (pcg.lst, pcg.hds, pcg.cbc, ...).
"""
import argparse
import math
import os
import random

SEED = 20261231
MEDIAN_T = 100.0
SIGMA_LN_T = 1.5
VERTICAL_FRACTION = 0.1
CELL = 100.0
H_LEFT, H_RIGHT = 100.0, 90.0
PUMPING = -5000.0  # m3/d, negative = out of the aquifer
PERIODS, STEPS, PERLEN, TSMULT = 10, 5, 30.0, 1.2
STORAGE = 1.0e-4

SOLVER_FILES = {
    # Closures here are the ones a user of this model would pick; the
    # side-by-side harness overrides them to reach equal accuracy.
    # PCG: 20 outer iterations of up to 200 inner ones; the history arrays
    # then hold 4000 entries, which lets the harness run it as one outer
    # iteration of up to 4000 inner ones.
    "pcg": ("PCG", "bench.pcg", [
        f"{20:10d}{200:10d}{1:10d}",
        f"{'1.0E-4':>10}{'1.0E-1':>10}{'1.0':>10}{0:10d}{0:10d}{1:10d}{'1.0':>10}"]),
    "sip": ("SIP", "bench.sip", [
        f"{2000:10d}{5:10d}",
        f"{'1.0':>10}{'1.0E-4':>10}{1:10d}{'0.0':>10}{0:10d}"]),
    "sor": ("SOR", "bench.sor", [
        f"{5000:10d}",
        f"{'1.8':>10}{'1.0E-4':>10}{0:10d}"]),
    # DE4: one elimination per time step and up to 10 internal passes
    # (iterative refinement with the same factors) to reach the closure.
    "de4": ("DE4", "bench.de4", [
        "10 0 0 0",
        "1 1 1.0 1.0E-4 0"]),
}


def fixed(*values):
    """Fields of 10 columns: integers as they are, reals with a decimal point."""
    out = []
    for v in values:
        if isinstance(v, int):
            out.append(f"{v:10d}")
        elif v != 0.0 and not 1e-3 <= abs(v) < 1e6:
            out.append(f"{v:10.3E}")
        else:
            out.append(f"{repr(float(v)):>10}")
    return "".join(out)


def write_array(lines, values, ncols, per_line=10):
    """One INTERNAL array in list form, each grid row on its own records."""
    lines.append("INTERNAL 1.0 (FREE) -1")
    for r in range(0, len(values), ncols):
        row = values[r:r + ncols]
        for c in range(0, ncols, per_line):
            lines.append(" ".join(row[c:c + per_line]))


def write_int_array(lines, values, ncols, per_line=25):
    lines.append("INTERNAL 1 (FREE) -1")
    for r in range(0, len(values), ncols):
        row = values[r:r + ncols]
        for c in range(0, ncols, per_line):
            lines.append(" ".join(row[c:c + per_line]))


def save(path, lines):
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--cols", type=int, default=100)
    ap.add_argument("--rows", type=int, default=100)
    ap.add_argument("--layers", type=int, default=7)
    ap.add_argument("--run", choices=["steady", "transient"], default="steady")
    a = ap.parse_args()
    nc, nr, nl = a.cols, a.rows, a.layers
    steady = a.run == "steady"
    os.makedirs(a.dir, exist_ok=True)
    rng = random.Random(SEED)

    # Transmissivity, layer by layer, row by row, column fastest (the grid
    # order), so a smaller grid is not a cut of the larger one's field but
    # draws from the same distribution.
    mu = math.log(MEDIAN_T)
    T = [[math.exp(mu + SIGMA_LN_T * rng.gauss(0.0, 1.0)) for _ in range(nc * nr)]
         for _ in range(nl)]

    # ---- name files and solver files ----
    for key, (ftype, fname, records) in SOLVER_FILES.items():
        save(os.path.join(a.dir, f"{key}.nam"), [
            f"LIST 6 {key}.lst",
            "BAS 1 bench.bas",
            "BCF 11 bench.bcf",
            "WEL 12 bench.wel",
            "OC 22 bench.oc",
            f"{ftype} 23 {fname}",
            f"DATA(BINARY) 30 {key}.hds",
            f"DATA(BINARY) 40 {key}.cbc",
        ])
        save(os.path.join(a.dir, fname), records)

    # ---- basic ----
    bas = [
        f"benchmark aquifer: {nc} x {nr} x {nl} cells, log-normal transmissivity",
        "constant heads on the first and last columns, one pumping well",
        f"{nl:10d}{nr:10d}{nc:10d}{1 if steady else PERIODS:10d}{4:10d}",
        "",
        fixed(0, 0),
    ]
    ib = [("-1" if c in (0, nc - 1) else "1") for r in range(nr) for c in range(nc)]
    for _ in range(nl):
        write_int_array(bas, ib, nc)
    bas.append(fixed(-999.0))
    start = [("100.0" if c == 0 else "90.0" if c == nc - 1 else "95.0")
             for r in range(nr) for c in range(nc)]
    for _ in range(nl):
        write_array(bas, start, nc)
    if steady:
        bas.append(fixed(1.0, 1, 1.0))
    else:
        for _ in range(PERIODS):
            bas.append(fixed(PERLEN, STEPS, TSMULT))
    save(os.path.join(a.dir, "bench.bas"), bas)

    # ---- block-centred flow: confined layers (type 0) ----
    bcf = [fixed(1 if steady else 0, 40, -1.0e30, 0, 0.0, 0, 0),
           "".join(" 0" for _ in range(nl)),
           "CONSTANT 1.0",
           f"CONSTANT {CELL}",
           f"CONSTANT {CELL}"]
    for k in range(nl):
        if not steady:
            bcf.append(f"CONSTANT {STORAGE}")
        write_array(bcf, [f"{t:.6g}" for t in T[k]], nc)
        if k < nl - 1:
            vc = [VERTICAL_FRACTION * 2.0 / (1.0 / t1 + 1.0 / t2) / (CELL * CELL)
                  for t1, t2 in zip(T[k], T[k + 1])]
            write_array(bcf, [f"{v:.6g}" for v in vc], nc)
    save(os.path.join(a.dir, "bench.bcf"), bcf)

    # ---- well ----
    well = (min(4, nl), (nr + 1) // 2, (nc + 1) // 2)
    wel = [fixed(1, 40)]
    for p in range(1 if steady else PERIODS):
        rate = PUMPING * (1.0 + 0.5 * (p % 3))  # 1, 1.5, 2 times the base rate in turn
        wel.append(fixed(1))
        wel.append(fixed(*well) + f"{rate:10.1f}")
    save(os.path.join(a.dir, "bench.wel"), wel)

    # ---- output control: heads and budget saved every step ----
    oc = ["HEAD SAVE UNIT 30"]
    for p in range(1, (1 if steady else PERIODS) + 1):
        for s in range(1, (1 if steady else STEPS) + 1):
            oc += [f"PERIOD {p} STEP {s}", "    SAVE HEAD", "    SAVE BUDGET", "    PRINT BUDGET"]
    save(os.path.join(a.dir, "bench.oc"), oc)


if __name__ == "__main__":
    main()
