steady flow through a water-table layer over a confined layer
five columns, three rows, two layers; constant heads at opposite ends
         2         3         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 1
-1 1 1 1 1
-1 1 1 1 1
INTERNAL 1 (FREE) -1
1 1 1 1 -1
1 0 1 1 -1
1 1 1 1 -1
    999.99
INTERNAL 1.0 (FREE) -1
20 16 16 16 16
20 16 16 16 16
20 16 16 16 16
INTERNAL 1.0 (FREE) -1
16 16 16 16 12
16 16 16 16 12
16 16 16 16 12
       1.0         1       1.0
