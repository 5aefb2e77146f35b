confined strip given by conductances, two rows
row 1 between constant heads 10 and 0; row 2 holds one cell cut off from everything
         1         2         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
0 0 1 0 0
    999.99
INTERNAL 1.0 (FREE) -1
10 5 5 5 0
0 0 5 0 0
       1.0         1       1.0
