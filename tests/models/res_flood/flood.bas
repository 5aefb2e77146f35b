One reservoir over three columns with land surfaces 1, 3 and 5
rising stage floods them one after another; steady state
1 5 2 2 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1
0 0
-1 1
0 0
-1 1
999.99
INTERNAL 1.0 (FREE) 3
2 0
0 0
2 0
0 0
0 0
15.0 4 2.0
5.0 1 1.0
