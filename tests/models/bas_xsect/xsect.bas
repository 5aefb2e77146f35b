Cross section
three layers of four columns
         3         1         4         1         1
XSECTION CHTOCH
         1         0
         3         1(4I2)                        3
-1 1 1 1
 1 1 1 1
 1 1 1 0
      1E30
INTERNAL 1.0 (4F5.1) -1
  5.0  6.0  7.0  8.0
  5.5  6.5  7.5  8.5
  6.0  7.0  8.0  9.0
       3.0         1       1.0
