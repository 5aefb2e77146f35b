transient drainage of two convertible layers towards a constant head
six columns, two rows; the lower layer's head falls below its top near the drain
         2         2         6         1         4

         0         0
CONSTANT 1
INTERNAL 1 (FREE) -1
-1 1 1 1 1 1
-1 1 1 1 1 1
    999.99
CONSTANT 20.0
INTERNAL 1.0 (FREE) -1
6 20 20 20 20 20
6 20 20 20 20 20
       4.0         8       1.3
