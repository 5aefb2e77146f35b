closed strip of three cells draining to a constant head 0 in column 1
conductance 2 between neighbours, storage capacity 1.5; five steps growing by 1.5
         1         1         4         1         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1 1
    999.99
INTERNAL 1.0 (FREE) -1
0 10 10 10
      10.0         5       1.5
