transient leakage through a long step between short ones
layer 1 column 1 held at 1, layer 2 column 1 held at 0
         2         1         2         3         4

         0         0
INTERNAL 1 (FREE) -1
-1 1
INTERNAL 1 (FREE) -1
-1 1
    999.99
INTERNAL 1.0 (FREE) -1
1.0 0.0
CONSTANT 0.0
      0.03         3       1.0
     200.0         1       1.0
      0.05         5       1.0
