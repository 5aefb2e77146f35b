three layers at rest; interbeds in layers 2 and 3
the output shows the compaction and critical heads read
         3         2         3         1         4

         0         0
CONSTANT 1
CONSTANT 1
CONSTANT 1
    999.99
CONSTANT 10.0
CONSTANT 10.0
CONSTANT 10.0
       2.0         2       1.0
