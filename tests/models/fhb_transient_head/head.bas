a transient strip driven by a head given at times in column 1
two storage cells, then an inactive cell that is listed as a head cell
1 1 4 1 4
FREE
0 0
INTERNAL 1 (FREE) 3
1 1 1 0
999.99
CONSTANT 0.0
40.0 6 1.3
