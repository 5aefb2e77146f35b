leakage through a confining unit into a layer whose head is below its top
layer 1 column 1 held at 10, layer 2 column 1 held at 0, top of layer 2 at 5
         2         1         2         2         4

         0         0
INTERNAL 1 (FREE) -1
-1 1
INTERNAL 1 (FREE) -1
-1 1
    999.99
CONSTANT 10.0
CONSTANT 0.0
      10.0        40       1.0
     400.0         2       1.0
