a pumping and an injection well between two constant heads
one layer, one row of five unit cells, transmissivity 1
         1         1         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
    999.99
CONSTANT 10.0
       1.0         1       1.0
