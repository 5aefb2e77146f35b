Numeric output control
Two layers, heads and drawdowns saved unformatted
         2         2         3         1         4

         0         1
         0         1
INTERNAL 1 (3I3) 2
 -1  1  0
  1  1  1
    999.99
         1       1.0(3F6.2)                     -1
 10.00 11.50 12.25
 13.00 14.75 15.50
CONSTANT 20.0
      10.0         2       1.0
