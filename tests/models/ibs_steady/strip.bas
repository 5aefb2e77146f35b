one row of five cells between constant heads of 10
unit cells, transmissivity 1; the package file gives the boundary
         1         1         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
    999.99
CONSTANT 10.0
       1.0         1       1.0
