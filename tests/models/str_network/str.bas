stream network of three segments
one row of seven cells between constant heads of 10
         1         1         7         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 1 1 -1
    999.99
CONSTANT 10.0
       1.0         1       1.0
