"""Read a head or drawdown file saved by vorlane without a format.

Run as `python3 read_heads.py heads.hds`: prints, for every saved layer in
the order of the file, one line with the time step, stress period, time in
the period, total time, label, columns, rows and layer, then the layer's
values as an array of rows by columns.  Needs numpy.
"""
import sys
import numpy as np

head = np.dtype([("n1", "<i4"), ("kstp", "<i4"), ("kper", "<i4"), ("pertim", "<f4"),
                 ("totim", "<f4"), ("text", "S16"), ("ncol", "<i4"), ("nrow", "<i4"),
                 ("ilay", "<i4"), ("n2", "<i4")])  # 4-byte length, 44 data bytes, length
with open(sys.argv[1], "rb") as f:
    while (h := np.fromfile(f, head, 1)).size:
        h = h[0]
        n = int(h["ncol"]) * int(h["nrow"])
        a = np.fromfile(f, "<f4", n + 2)[1:-1].reshape(h["nrow"], h["ncol"])  # drop the lengths
        print(h["kstp"], h["kper"], h["pertim"], h["totim"], h["text"].decode(), h["ncol"],
              h["nrow"], h["ilay"])
        print(a)
