two unconfined strips, one along row 1 and one along column 6
heads fall from 10 to 1 along the row and rise from 1 to 10 down the column
         1         5         6         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1 -1
0 0 0 0 0 1
0 0 0 0 0 1
0 0 0 0 0 1
0 0 0 0 0 -1
    999.99
INTERNAL 1.0 (FREE) -1
10 9 8 7 1 1
0 0 0 0 0 7
0 0 0 0 0 8
0 0 0 0 0 9
0 0 0 0 0 10
       1.0         1       1.0
