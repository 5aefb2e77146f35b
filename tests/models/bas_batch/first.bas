First model: no stress periods
free format, cross section
1 1 2 0 3
FREE XSECTION
1 1
CONSTANT 1
0.
CONSTANT 4.0
