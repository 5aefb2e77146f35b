one row of five cells draining to a constant head of 90
the interbeds stay above their preconsolidation head throughout
         1         1         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 1
    999.99
INTERNAL 1.0 (FREE) -1
90.0 100.0 100.0 100.0 100.0
       5.0         5       1.2
