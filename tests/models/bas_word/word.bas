Word output control, free format
heads saved formatted with a label, drawdowns without
2 2 3 1 0
free
0,1
CONSTANT 1
CONSTANT 1
-999.
INTERNAL 1.0 (FREE) -1
1.5 2.5 3.5
4.5 5.5 6.5
CONSTANT 7.25
10. 3 2.
