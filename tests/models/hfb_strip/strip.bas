confined strip of five cells with a flow barrier
DELR 10, DELC 5, transmissivity 20: every face conductance 10
         1         1         5         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1 -1
    999.99
INTERNAL 1.0 (FREE) -1
12 6 6 6 0
       1.0         1       1.0
