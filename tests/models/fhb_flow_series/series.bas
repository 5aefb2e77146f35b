specified flows in time along a strip of five unit cells
steady periods interpolated in time; steps not aligned with the given times
1 1 5 3 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1 1 1 -1
999.99
CONSTANT 10.0
5.0 2 1.5
10.0 1 1.0
12.0 2 1.0
