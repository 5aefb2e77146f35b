Two-layer valley: a water-table layer over a confined aquifer, 200 m cells
all the head-dependent and specified boundaries; two stress periods in days
2 5 6 2 4
FREE
0 1
CONSTANT 1
INTERNAL 1 (FREE) 3
 1  1  1  1  1  1
 1  1  1  1  1  1
 1  1  1  1  1  1
 1  1  1  1  1  1
 1  1  1  1  1  1
-999.0
CONSTANT 22.0
CONSTANT 21.0
10.0 2 1.0
20.0 3 1.2
