Substr File=substructures.sdf
Structure File = molecules.lxf
Result File=result.txt
S-Matrix Param=  515
Progress File=progress.txt
Stop File=stop.txt
Sem End File=sem.txt
Elementtable=elements.elm
unknown line
