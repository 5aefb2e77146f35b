two unconfined strips, one along row 1 and one along column 6
each between constant heads 10 and 1; the bottom is 0 everywhere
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
10 9 8 7 1 10
0 0 0 0 0 9
0 0 0 0 0 8
0 0 0 0 0 7
0 0 0 0 0 1
       1.0         1       1.0
