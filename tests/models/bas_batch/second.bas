Second model: default output control
one layer, no solver
         1         2         2         1         5

         0         1
         0         1
        0.
         0      12.5
    365.25         1       1.0
