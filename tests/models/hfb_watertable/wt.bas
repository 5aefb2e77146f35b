water-table strip of six cells with a flow barrier
DELR 10, DELC 5, conductivity 2, bottom 0; constant heads 10 and 4
         1         1         6         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 1 -1
    999.99
INTERNAL 1.0 (FREE) -1
10 10 10 10 10 4
       1.0         1       1.0
