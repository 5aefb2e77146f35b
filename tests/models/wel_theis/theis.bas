a well pumping 1000 from a confined layer of transmissivity 100, storage 0.001
41 x 41 cells widening by 1.2 from the well; one day in 40 steps growing by 1.1
         1        41        41         1         4

         0         0
CONSTANT 1
    -999.0
CONSTANT 0.0
       1.0        40       1.1
