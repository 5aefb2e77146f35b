two pairs of pumped interbed cells, separated by a no-flow cell
pumping for 10 days, then injection for 1 day
         1         1         5         2         4

         0         0
INTERNAL 1 (FREE) -1
1 1 0 1 1
    -999.0
CONSTANT 100.0
      10.0         4       1.0
       1.0         2       1.0
