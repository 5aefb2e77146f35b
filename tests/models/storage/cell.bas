One storage cell draining to a constant head of 0 through one conductance
transient: 4 steps growing by 1.5, implicit Euler from a head of 10
1 1 2 1 4
FREE
0 0
INTERNAL 1 (FREE) 3
-1 1
999.99
INTERNAL 1.0 (FREE) 3
0.0 10.0
5.0 4 1.5
