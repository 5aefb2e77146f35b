"""Read a cell-by-cell budget file written by vorlane.

Run as `python3 read_budget.py budget.cbc`: prints one line per term, the
time step, stress period, label, the form the term was saved in and the sums
of its positive and of its negative cell values (inflow to and outflow from
the aquifer, the outflow as a positive number).  `read_budget(path)` yields
every term as a (kstp, kper, label, form, array) tuple: form is "full" or
"compact N" (N the compact type code), the array is shaped (layers, rows,
columns) whatever form the term was saved in.  Needs numpy.
"""
import sys
import numpy as np


def records(f):
    """Unformatted sequential records: a 4-byte length, the data, the length."""
    while (n := np.fromfile(f, "<i4", 1)).size:
        data = f.read(int(n[0]))
        if int(np.fromfile(f, "<i4", 1)[0]) != int(n[0]):
            raise ValueError("record lengths differ")
        yield data


def read_budget(path):
    with open(path, "rb") as f:
        rec = records(f)
        for first in rec:
            kstp, kper = np.frombuffer(first, "<i4", 2)
            label = first[8:24].decode()
            ncol, nrow, nlay = np.frombuffer(first, "<i4", 3, 24)
            if nlay > 0:  # full array: one record of every cell
                flow = np.frombuffer(next(rec), "<f4").reshape(nlay, nrow, ncol)
                yield int(kstp), int(kper), label, "full", flow
                continue
            nlay = -nlay  # compact: a second header gives the layout
            code = int(np.frombuffer(next(rec), "<i4", 1)[0])  # then DELT, TIMPER, TIMTOT
            flow = np.zeros((nlay, nrow, ncol), "<f4")
            if code == 1:  # every cell
                flow = np.frombuffer(next(rec), "<f4").reshape(nlay, nrow, ncol).copy()
            elif code == 2:  # a count, then (cell number, value) pairs
                count = int(np.frombuffer(next(rec), "<i4", 1)[0])
                for _ in range(count):
                    data = next(rec)
                    cell = int(np.frombuffer(data, "<i4", 1)[0]) - 1
                    flow.reshape(-1)[cell] += np.frombuffer(data, "<f4", 1, 4)[0]
            elif code == 3:  # a layer for each column, then one value for each column
                layer = np.frombuffer(next(rec), "<i4").reshape(nrow, ncol)
                value = np.frombuffer(next(rec), "<f4").reshape(nrow, ncol)
                rows, cols = np.indices((nrow, ncol))
                flow[layer - 1, rows, cols] = value
            elif code == 4:  # one value for each column, all in layer 1
                flow[0] = np.frombuffer(next(rec), "<f4").reshape(nrow, ncol)
            else:
                raise ValueError("unknown compact type %d" % code)
            yield int(kstp), int(kper), label, "compact %d" % code, flow


if __name__ == "__main__":
    for kstp, kper, label, form, flow in read_budget(sys.argv[1]):
        q = flow.astype(np.float64)
        print("%d %d %s %s %.7g %.7g" % (kstp, kper, label, form, q[q > 0].sum(), abs(q[q < 0].sum())))
