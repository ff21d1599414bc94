Substr File=fragments.sdf
Structure File=molecules.sdf
Result File=smatrix.txt
S-Matrix Param=23
Progress File=progress.txt
Stop File=stop.txt
Sem End File=ready.txt
