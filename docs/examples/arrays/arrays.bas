Array example: the same aquifer, starting from the heads of start.nam
transmissivity varies from row to row
         1         4         5         1         4

         0         0
         1         1(5I3)                        3
 -1  1  1  1 -1
 -1  1  1  1 -1
 -1  1  1  1 -1
 -1  1  1  1 -1
       0.0
OPEN/CLOSE start.hds 1.0 (BINARY) 4
       1.0         1       1.0
