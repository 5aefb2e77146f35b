One-row confined strip between constant heads 10 and 1
steady state: the heads fall on the straight line 10, 9, ..., 1
1 1 10 1 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1 1 1 1 1 1 1 1 -1
999.99
INTERNAL 1.0 (FREE) 3
10.0 0 0 0 0 0 0 0 0 1.0
1.0 1 1.0
