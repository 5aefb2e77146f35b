one stream reach between two constant heads
three cells; the reach lies in the middle one
         1         1         3         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 -1
    999.99
CONSTANT 10.0
       1.0         1       1.0
