a specified flow at one end of a strip of five cells
a constant head of 10 at the other end; conductance 2 between neighbours
1 1 5 1 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1 1 1 1
999.99
CONSTANT 10.0
1.0 1 1.0
