Starting heads for the array example: steady flow from column 1 to column 5
4 rows, 5 columns of 50 m cells
         1         4         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
-1 1 1 1 -1
-1 1 1 1 -1
-1 1 1 1 -1
       0.0
INTERNAL 1.0 (FREE) -1
30 25 25 25 20
30 25 25 25 20
30 25 25 25 20
30 25 25 25 20
       1.0         1       1.0
