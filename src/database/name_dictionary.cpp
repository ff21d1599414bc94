/*
 * Holds the constant table that turns a name code from 128 to 255 into the text it stands for. The
 * position of a fragment is its code less 128, so METHYL at 11 is code 139 and IN at 127 is code
 * 255.
 */
#include "database/name_dictionary.h"

namespace kelsor {

// Stored names hold these codes, so moving or changing an entry changes how names already in
// databases read. Longer fragments stand first, so a search from the front meets METHYL (11)
// before METH (103). A 129th entry would not compile, while a missing one would leave an empty
// text at the end.
const std::array<std::string_view, NameFragmentCount> NameDictionary = {
    "BENZOYL", "DEUTERO", "METHOXY", "HYDROXY", "BICYCLO", "ALDEHYD", "PHOSPHO", "CARBOXY",  // 0-7
    "MERCAPT", "SALICYL", "BENZYL",  "METHYL",  "PROPYL",  "NAPHTH",  "ETHOXY",  "SULFID",   // 8-15
    "PHENYL",  "ACETYL",  "FORMYL",  "ANTHRA",  "CHINON",  "PENTYL",  "HEPTYL",  "SAEURE",   // 16-23
    "NITRIL",  "NITRID",  "PHOSPH",  "SULFON",  "PYRROL",  "PHTHAL",  "STYROL",  "ERYTHR",   // 24-31
    "BUTYL",   "ETHYL",   "INDOL",   "NITRO",   "AMINO",   "CHLOR",   "ETHER",   "FLUOR",    // 32-39
    "ALLYL",   "TETRA",   "PENTA",   "HEPTA",   "FURAN",   "HYDRO",   "CYANO",   "HEXYL",    // 40-47
    "OCTYL",   "EPOXY",   "CYCLO",   "ESTER",   "INDEN",   "PYREN",   "LACTO",   "MENTH",    // 48-55
    "SILIC",   "QUINO",   "PIPER",   "MALON",   "STEAR",   "XANTH",   "XYLOL",   "VINYL",    // 56-63
    "ORTHO",   "AMMON",   "THREN",   "ALPHA",   "GAMMA",   "GLUC",    "BROM",    "IMID",     // 64-71
    "MONO",    "HEXA",    "OCTA",    "NONA",    "DECA",    "GLYC",    "THIO",    "CARB",     // 72-79
    "OXIM",    "DIEN",    "SEMI",    "ACID",    "TOLU",    "TERT",    "ANIL",    "PARA",     // 80-87
    "META",    "ACET",    "PYRI",    "OXID",    "AMID",    "AMIN",    "PHEN",    "BENZ",     // 88-95
    "OXAL",    "KETO",    "PROP",    "TERE",    "PROG",    "TERP",    "QUIN",    "METH",     // 96-103
    "IMIN",    "FRUC",    "ILID",    "HYDR",    "BETA",    "OXY",     "PER",     "OSE",      // 104-111
    "OYL",     "IOD",     "LIN",     "SIL",     "TRI",     "ISO",     "OXO",     "BIS",      // 112-119
    "AZO",     "YL",      "ON",      "EN",      "AN",      "OL",      "DI",      "IN",       // 120-127
};

}  // namespace kelsor
