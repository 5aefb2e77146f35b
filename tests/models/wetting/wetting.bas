a water-table layer that drains dry, then is wetted again from below
one row of six cells over a confined layer; injection in the second period
         2         1         6         2         4

         0         0
CONSTANT 1
INTERNAL 1 (FREE) -1
-1 1 1 1 1 1
    999.99
CONSTANT 12.0
INTERNAL 1.0 (FREE) -1
5 12 12 12 12 12
      20.0         5       1.0
      30.0         6       1.0
