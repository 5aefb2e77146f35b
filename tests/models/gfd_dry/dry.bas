a water-table cell that dries and stays dry
column 3 sits on a bottom of 12 above the constant head 10 of column 1
         1         1         3         2         4

         0         0
INTERNAL 1 (FREE) -1
-1 1 1
    999.99
INTERNAL 1.0 (FREE) -1
10 10 13
       1.0         1       1.0
       1.0         1       1.0
