Small model for the stops: a period of 1.0E30 days
one layer, steady state, days
1 3 4 1 4
FREE
0 0
INTERNAL 1 (FREE) -1
-1 1 1 -1
-1 1 1 -1
-1 1 1 -1
0.0
INTERNAL 1.0 (FREE) -1
12.0 10.0 10.0 8.0
12.0 10.0 10.0 8.0
12.0 10.0 10.0 8.0
1.0E30 1 1.0
