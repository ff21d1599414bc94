* Element file: five elements
* header: symbol in columns 1-2; two free lines; then atomic number, isotopes, mean mass;
* then per isotope: mass number, abundance in percent, exact mass - mass number in 1e-6 u
H  Hydrogen
   light
   
  1  2   1.00794
  1  99.985     7825
  2   0.015    14102
C  Carbon


  6  2  12.011
 12  98.93         0
 13   1.07      3355
N  Nitrogen


  7  2  14.0067
 14  99.632     3074
 15   0.368      109
O  Oxygen


  8  3  15.9994
 16  99.757    -5085
 17   0.038     -868
 18   0.205     -840
Cl Chlorine


 17  2  35.453
 35  75.77    -31147
 37  24.23    -34097
