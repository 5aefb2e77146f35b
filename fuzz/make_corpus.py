#!/usr/bin/env python3
"""Write the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Seeds come from the test models (tests/models/*) and from small hand-written
cases. Each target reads a few leading selector bytes (see the target's
source) before its file; the seeds carry selectors that match the file.
Run from anywhere: python3 fuzz/make_corpus.py
"""
import hashlib
import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
MODELS = ROOT / "tests" / "models"
CORPUS = ROOT / "fuzz" / "corpus"


def put(target, data):
    if isinstance(data, str):
        data = data.encode()
    d = CORPUS / target
    d.mkdir(parents=True, exist_ok=True)
    (d / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


def model_files(suffix):
    return sorted(MODELS.glob("*/*." + suffix))


def crlf(*records):
    return "".join(r + "\r\n" for r in records).encode()


# ---- name file ----
for f in model_files("nam"):
    put("name_file", f.read_bytes())
put("name_file", crlf("LIST 6 a.lst", "# comment", "", "BAS 1 a.bas", "DATA(BINARY) 30 h.bin",
                      "DATA 31 h.txt", "DATA 32 d.dir DIRECT 20", "OC 22 a.oc", "SIP 23 a.sip"))
put("name_file", crlf("list 6 a.lst", "bas 1 a.bas", "WEL 12 'a w.wel'", "TLK 13 t", "XYZ 14 x"))
put("name_file", crlf("LIST 6 a.lst", "BAS 6 b", "BAS 99 c", "DATA 40 d DIRECT 0", "BCF", "BCF 5"))
# one file under two records, or under the name file's own name; a type twice
put("name_file", crlf("LIST 6 a.lst", "BAS 1 a.bas", "DATA(BINARY) 30 a.bas"))
put("name_file", crlf("LIST 6 a.bas", "BAS 1 a.bas"))
put("name_file", crlf("LIST 6 fuzz.nam", "BAS 1 a.bas"))
put("name_file", crlf("LIST 6 a.lst", "BAS 1 a.bas", "WEL 12 a.wel", "WEL 13 a.wel", "OC 22 a.oc"))
put("name_file", b"LIST 6 a.lst\rBAS 1 a.bas\rSIP 23 a.sip\r")

# ---- word parser: NCODE, message mode, start column, record ----
for ncode in range(5):
    for line in ["  HEAD SAVE UNIT 30 ", "'a quoted word',next ,,, 12 -3.5E+2", "1.5e3 2D4 +7 -0 .5",
                 "PERIOD 1 STEP 2", "x", "", "12345678901234567890123 9"]:
        put("word", bytes([ncode, ncode % 3, 1]) + line.encode())

# ---- format texts: count, width, digits, text LF file ----
for fmt, data in [("(10F8.2)", "    1.25    2.50   -3.75\r\n"), ("(1X,5(1PE12.4))", " 1.0E+00 2.5\r\n"),
                  ("(3I5)", "    1    2    3\r\n    4\r\n"), ("(2(F5.1,2X),/,I3)", "  1.5    2.5\r\n 12\r\n"),
                  ("(G12.4)", "123\r\n"), ("(F10.0)", "    12345\r\n"), ("(20I4)", "1 2 3\r\n"),
                  ("(FREE)", "1 2 3\r\n"), ("(2P,F8.3)", "1.5\r\n")]:
    put("format", bytes([12, 10, 3]) + (fmt + "\n" + data).encode())
    put("format", bytes([3, 0xFF, 0xFE]) + (fmt + "\n" + data).encode())

# ---- arrays: kind, rows, columns, layer code, arrays, text NUL bytes ----
def record(payload):
    n = len(payload).to_bytes(4, "little")
    return n + payload + n

binary = record(bytes(44)) + record(struct.pack("<6f", 1, 2, 3, 4, 5, 6))
arrays = [
    "CONSTANT 2.5",
    "INTERNAL 1.0 (FREE) 1\r\n1 2 3\r\n4,5,6\r\n7*1.5\r\n",
    "INTERNAL 1 (3F5.1) 3\r\n  1.0  2.0  3.0\r\n  4.0  5.0  6.0\r\n",
    "EXTERNAL 4 1.0 (FREE) 0",
    "OPEN/CLOSE a.txt 1.0 (FREE) 1",
    "OPEN/CLOSE b.bin 1.0 (BINARY) 1",
    "         0       3.5",
    "         5       1.0(3F5.0)             3\r\n    1    2    3\r\n    4    5    6\r\n",
    "         5         1(3I5)               2\r\n    1    2    3\r\n   -1    0    1\r\n",
    "        -3       1.0                    1",
    "EXTERNAL 7 1.0 (FREE) 1",
    "INTERNAL 1 (BINARY) 1",
    "EXTERNAL 97 1.0 (FREE) 1",
    "EXTERNAL 98 1.0 (FREE) 1",
    "EXTERNAL 99 1.0 (FREE) 1",
]
for text in arrays:
    for kind in range(3):
        put("array", bytes([kind, 2, 3, 1, 0]) + text.encode() + b"\0" + binary)
put("array", bytes([1, 2, 3, 0xFF, 1]) + b"EXTERNAL 4 1 (FREE) 2\0" + b"1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n")
# unit 4 claimed as an output before the read
put("array", bytes([0, 2, 3, 1, 0x80]) + b"EXTERNAL 4 1.0 (FREE) 1\0" + b"1 2 3 4 5 6\r\n")

# ---- basic package ----
for f in model_files("bas"):
    put("bas", f.read_bytes())
put("bas", crlf("title", "", "1 1 2 1 4", "FREE CHTOCH", "1 1", "CONSTANT 1", "0.", "CONSTANT 3.",
                "1. 2 1.5"))

# ---- output control: grid, free format, periods and steps; then the file ----
for f in model_files("oc"):
    put("oc", bytes([1, 4, 4]) + f.read_bytes())
    put("oc", bytes([2, 13, 8]) + f.read_bytes())
put("oc", bytes([2, 4, 4]) + crlf("HEAD PRINT FORMAT 12", "HEAD SAVE FORMAT (3F8.2) LABEL",
                                  "HEAD SAVE UNIT 31", "DRAWDOWN SAVE UNIT 30", "COMPACT", "",
                                  "PERIOD 1 STEP 1", "  PRINT HEAD 2 99 1", "  SAVE HEAD",
                                  "  SAVE DRAWDOWN", "  PRINT BUDGET", "  SAVE BUDGET",
                                  "PERIOD 2 STEP 2", "  PRINT DRAWDOWN 1 2 3"))

# ---- list packages: package, grid, periods; then the file ----
for suffix, pkg in [("wel", 0), ("drn", 1), ("riv", 2), ("ghb", 3)]:
    for f in model_files(suffix):
        put("list", bytes([pkg, 2 + 3 * 1 + 9 * 2, 1]) + f.read_bytes())
        put("list", bytes([pkg + 5, 26, 5]) + f.read_bytes())
put("list", bytes([0, 26, 5]) + crlf("         3        40 CBC AUX IFACE AUX B", "         2",
                                      "         1         1         3      -4.0       7.0       8.0",
                                      "         2         3         2       1.0", "        -1"))
put("list", bytes([5, 26, 6]) + crlf("3 -1 AUXILIARY X", "2", "1 1 3 -4.0 7", "3 3 3 1.0 2", "-1", "0"))
put("list", bytes([4, 26, 2]) + crlf("         2", "         2",
                                      "         1         1         1       1.0       2.0",
                                      "         3         3         3       5.0      -5.0", "        -1"))
