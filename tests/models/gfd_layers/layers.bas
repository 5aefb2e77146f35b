two layers: constant heads 20 above a type-2 layer whose heads stay below its top 15
one row of three cells; the lower layer drains to a constant head 5 in column 3
         2         1         3         1         4

         0         0
CONSTANT -1
INTERNAL 1 (FREE) -1
1 1 -1
    999.99
CONSTANT 20.0
INTERNAL 1.0 (FREE) -1
14 14 5
       1.0         1       1.0
