A grid too large for the work array: 500 rows by 500 columns
one layer
1 500 500 1 4
FREE
0 0
CONSTANT 1
0.0
CONSTANT 10.0
1.0 1 1.0
