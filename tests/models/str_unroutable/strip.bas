streams whose network the routing cannot follow
one row of five cells between constant heads of 10
         1         1         5         2         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
    999.99
CONSTANT 10.0
       1.0         1       1.0
       1.0         1       1.0
