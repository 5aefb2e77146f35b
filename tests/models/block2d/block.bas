Confined layer, 8 rows x 10 columns, constant heads 10 and 0 on the side columns
a 3 x 3 no-flow block in rows 3-5, columns 4-6; steady state
1 8 10 1 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1 1 1 1 1 1 1 1 -1
-1 1 1 1 1 1 1 1 1 -1
-1 1 1 0 0 0 1 1 1 -1
-1 1 1 0 0 0 1 1 1 -1
-1 1 1 0 0 0 1 1 1 -1
-1 1 1 1 1 1 1 1 1 -1
-1 1 1 1 1 1 1 1 1 -1
-1 1 1 1 1 1 1 1 1 -1
999.99
INTERNAL 1.0 (FREE) 3
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
10.0 5 5 5 5 5 5 5 5 0.0
1.0 1 1.0
