// End-to-end runs of the kelsor binary: command file in, result, progress and semaphore files out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <iterator>
#include <initializer_list>
#include <ostream>

#include "support/ci.h"
#include "support/run_kelsor.h"
#include "support/sd_text.h"

namespace kelsor {
namespace {

using testing::CopyFixture;
using testing::DataFile;
using testing::ReadWholeFile;
using testing::RunKelsor;
using testing::SdRecord;
using testing::TTempFolder;

// Two substructures (C-O, C-Cl) and three molecular structures (ethanol, propane,
// 2-chloroethanol): substructure 1 occurs in structures 1 and 3, substructure 2 in structure 3.
const std::string Sub = "Substr File=two_fragments.sdf";
// Names a fixture holding ethanol, propane and 2-chloroethanol in that order. The three matrix
// rows expected from a normal run follow it: 1,0 then 0,0 then 1,1.
const std::string Mol = "Structure File=three_molecules.sdf";
const std::string Res = "Result File=result.txt";
const std::string Prog = "Progress File=progress.txt";
const std::string Stop = "Stop File=stop.txt";
// The stop and semaphore names are required even where no such file exists yet: leaving out the
// Stop File line gives -8, and leaving out this one gives -16.
const std::string Sem = "Sem End File=ready.txt";
// Counts are padded to six characters after the equals sign. The strings are compared byte for
// byte with the result file, so the blanks matter.
const std::string Sizes = "Number of substructures=     2\r\nNumber of molecular structures=     3\r\n";
// Expected between the size lines and the matrix in the transposed layout, even when the size
// lines are switched off. It must match the binary's text to the letter.
const std::string Notice = "Matrix is too large: Output file containes transposed matrix.\r\n";

// Writes the word in decimal, so Param(0x17) gives "S-Matrix Param=23". A hexadecimal value in the
// command file would be answered with a warning and the option word 0, as one of the cases shows.
std::string Param(int value) { return "S-Matrix Param=" + std::to_string(value); }

/// Command file lines with CR LF ends; the standard six names plus Extra.
std::string Job(std::initializer_list<std::string> extra) {
  std::string text;
  for (const std::string& line : {Sub, Mol, Res, Prog, Stop, Sem}) text += line + "\r\n";
  // The extra lines come last, so a case can also repeat a standard key. The element file case
  // names a second Sem End File this way and expects the later name to be the one that is judged.
  for (const std::string& line : extra) text += line + "\r\n";
  return text;
}

// Multiplies whole records: the three molecules taken 15 times give 45. With times at zero or
// below the result is empty.
std::string Repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

/// Command file lines with CR LF ends, exactly these.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

/// Keyword file of three two-atom substructures, C-O, C-C and C-Cl; the last record ends at the
/// end of the file, with no end line.
std::string ThreeKeywordFragments() {
  std::string text;
  // The first element spells out std::pair because the type of the list is deduced from it; the
  // bare braces after it are then converted to the same type. The second number goes into the
  // second atom's line, and that element is all that tells the fragments apart. Against ethanol
  // they give the row 1,1,1,0: structure 1 holds C-O and C-C but no C-Cl.
  for (const auto& [ident, element] : {std::pair{1001, 8}, {1002, 6}, {1003, 17}}) {
    text += "/IDENT\r\n                " + std::to_string(ident) + "\r\n/CTAB     0  2\r\n" +
            " 6 12 0 0 0 0 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\r\n " + std::to_string(element) +
            " 0 0 0 10 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\r\n";
    // The end line is left out after the last record only. The case that uses this file expects
    // three substructures, so the end of the file has to close a record as the end line does.
    if (ident != 1003) text += "/EOR\r\n";
  }
  return text;
}

// A null pointer, to be kept apart from "": an absent stop file lets the search run, while an
// empty one stops it.
constexpr const char* Absent = nullptr;

// One row of the table below, filled by position: a field added in the middle shifts the values of
// every row. The last three fields have defaults, so a row may end after Semaphore, but a row that
// expects a message must also give Stdout before it.
struct TBatchCase {
  // Also becomes the test's name once everything but letters and digits is dropped, so two names
  // must still differ after that.
  const char* Name;
  // Written to job.cmd byte for byte, so line ends and a byte-order mark reach the binary as given
  // here.
  std::string CommandFile;
  const char* StopFile;          // content of stop.txt, or Absent
  // "1" is the value the rows use to force the transposed layout; Absent leaves the variable
  // unset.
  const char* MatrixLimit;       // KELSOR_MATRIX_BYTE_LIMIT, or Absent
  // In the table 0 is a finished run, 1 a refused or failed one, 2 a run without a usable progress
  // file, and 3 a run ended by the stop file.
  int Status;
  // A percentage padded to four characters, or a negated code. Import codes count the entries
  // already stored: a Substr File that fails after three entries gives -(10000 + 3 + 1) = -10004,
  // and one that fails at its first record gives -10001. The Structure File counts from 30000 in
  // the same way.
  const char* Progress;          // content of progress.txt, or Absent: no such file
  std::string Result;            // content of result.txt; "<none>" = no such file
  // True for refused runs as well. It is false only in rows where the semaphore file is not named
  // or its name cannot be used.
  bool Semaphore;
  // Compared in full. A code appears here, with a bare LF, when the progress file cannot take it.
  const char* Stdout = "";
  // A part of the expected text. Left empty, it matches anything in a failing run, but in a run of
  // status 0 it demands that standard error be empty.
  const char* StderrHas = "";
  // A second part, looked for on its own: the order of the two in the output is not checked.
  const char* StderrAlso = "";
};

// Compared by value with Result, so it must be a text that no result file could hold.
const std::string NoResult = "<none>";

/// Names the case in test output instead of dumping its bytes.
void PrintTo(const TBatchCase& c, std::ostream* out) { *out << c.Name; }

// Built at start-up from the strings above, which must stay above it: objects of one file are
// initialised from top to bottom. In the option word 0x1 adds the size lines, 0x2 the header of
// substructure numbers, 0x4 the structure number before each row, 0x10 commas and 0x20 blanks;
// 0x17 is thus sizes, both identifiers and commas. Codes for names add up: 1 Substr File, 2
// Structure File, 4 Result File, 8 Stop File, 16 Sem End File. Without stop and result file the
// code is -(4 + 8) = -12.
const TBatchCase Cases[] = {
    // Normal layout, the option words of the result file's examples.
    {"Comma sizes and both identifiers", Job({Param(0x17)}), Absent, Absent, 0, " 100\r\n",
     Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n", true},
    {"No delimiter sizes and identifiers", Job({Param(0x47)}), Absent, Absent, 0, " 100\r\n",
     Sizes + "0,1,2\r\n     1,10\r\n     2,00\r\n     3,11\r\n", true},
    {"Comma alone", Job({Param(0x10)}), Absent, Absent, 0, " 100\r\n", "1,0\r\n0,0\r\n1,1\r\n", true},
    {"Size lines alone", Job({Param(0x1)}), Absent, Absent, 0, " 100\r\n", Sizes + "10\r\n00\r\n11\r\n", true},
    {"Identifiers without delimiter bit", Job({Param(0x6)}), Absent, Absent, 0, " 100\r\n",
     "0,1,2\r\n     1,10\r\n     2,00\r\n     3,11\r\n", true},
    {"Comma wins over blank", Job({Param(0x30)}), Absent, Absent, 0, " 100\r\n", "1,0\r\n0,0\r\n1,1\r\n", true},
    {"Blank", Job({Param(0x22)}), Absent, Absent, 0, " 100\r\n", "1 2\r\n1 0\r\n0 0\r\n1 1\r\n", true},
    {"No option line", Job({}), Absent, Absent, 0, " 100\r\n", "10\r\n00\r\n11\r\n", true},
    {"Substructures against themselves", Lines({Sub, Res, Prog, Stop, Sem, Param(0x17)}), Absent, Absent, 0,
     " 100\r\n", "Number of substructures=     2\r\nNumber of molecular structures=     2\r\n"
                 "0,1,2\r\n     1,1,0\r\n     2,0,1\r\n", true, "",
     "Warning: job.cmd: no Structure File is named; the substructures are compared with themselves."},

    // Transposed layout: the bit matrix may not take a single byte.
    {"Transposed comma sizes and identifiers", Job({Param(0x17)}), Absent, "1", 0, " 100\r\n",
     Sizes + Notice + "0,1,2,3\r\n1,1,0,1\r\n2,0,0,1\r\n", true},
    {"Transposed no delimiter", Job({Param(0x47)}), Absent, "1", 0, " 100\r\n",
     Sizes + Notice + "0,1,2,3\r\n1,101\r\n2,001\r\n", true},
    {"Transposed comma alone", Job({Param(0x10)}), Absent, "1", 0, " 100\r\n",
     Notice + "1,0,1\r\n0,0,1\r\n", true},

    // A stop file that exists before the run: nothing is searched.
    {"Stop with 1 writes identifiers and empty rows", Job({Param(0x17)}), "1", Absent, 3, "  50\r\n",
     Sizes + "0,1,2\r\n     1,\r\n     2,\r\n     3,\r\n", true, "",
     "Stop File: stop.txt: present when the search began; the run stopped and the rows of the substructures "
     "searched before it were written (its first line is \"1\")."},
    {"Stop with 1 and CR LF", Job({Param(0x17)}), "1\r\nignored\r\n", Absent, 3, "  50\r\n",
     Sizes + "0,1,2\r\n     1,\r\n     2,\r\n     3,\r\n", true},
    {"Stop with 1 and a blank writes no matrix", Job({Param(0x17)}), "1 \r\n", Absent, 3, "  50\r\n", Sizes, true},
    {"Empty stop file writes no matrix", Job({Param(0x17)}), "", Absent, 3, "  50\r\n", Sizes, true},
    {"Stop with 0 writes no matrix", Job({Param(0x10)}), "0", Absent, 3, "  50\r\n", "", true, "",
     "Stop File: stop.txt: present when the search began; the run stopped and no matrix was written (its first "
     "line is not \"1\")."},
    {"Stop in transposed layout ends the first row after its identifier", Job({Param(0x17)}), "1", "1", 3,
     "  50\r\n", Sizes + Notice + "0,1,2,3\r\n1,\r\n", true},

    // Refused runs: the negated code, the semaphore file, no result file.
    {"Substructure file missing", Lines({"Substr File=missing.sdf", Mol, Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-1\r\n", NoResult, true, "",
     "Substr File: missing.sdf: no such file (relative names are taken from the current folder /"},
    {"Structure file missing", Lines({Sub, "Structure File=missing.sdf", Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-2\r\n", NoResult, true, "",
     "Structure File: missing.sdf: no such file (relative names are taken from the current folder /"},
    {"Both structure files missing", Lines({"Substr File=a.sdf", "Structure File=/no/such/b.sdf", Res, Prog, Stop, Sem}),
     Absent, Absent, 1, "-3\r\n", NoResult, true, "", "Substr File: a.sdf: no such file (relative",
     "Structure File: /no/such/b.sdf: no such file.\n"},
    {"Folder as structure file", Lines({Sub, "Structure File=folder.sdf", Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-2\r\n", NoResult, true, "", "Structure File: folder.sdf: a folder, not a file."},
    {"Result line starting with a blank", Lines({Sub, Mol, " " + Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-4\r\n", NoResult, true, "", "Result File: not named.",
     "Warning: job.cmd, line 3: \" Result File=result.txt\" holds no known key and is ignored"},
    {"No stop file named", Lines({Sub, Mol, Res, Prog, Sem}), Absent, Absent, 1, "-8\r\n", NoResult, true, "",
     "Stop File: not named."},
    {"No stop file and no result file", Lines({Sub, Mol, Prog, Sem}), Absent, Absent, 1, "-12\r\n", NoResult, true,
     "", "Result File: not named.\nStop File: not named."},
    {"No semaphore file named", Lines({Sub, Mol, Res, Prog, Stop}), Absent, Absent, 1, "-16\r\n", NoResult, false, "",
     "Sem End File: not named."},
    {"Every name missing but the progress file", Lines({"Substr File=a.sdf", "Structure File=b.sdf", Prog}), Absent,
     Absent, 1, "-31\r\n", NoResult, false},
    {"Element file that cannot be read", Job({"Elementtable=missing-elements.txt"}), Absent, Absent, 1,
     "-32\r\n", NoResult, true, "", "Invalid Elementfile."},
    {"Element file with an invalid block", Job({"Elementtable=bad-elements.txt"}), Absent, Absent, 1,
     "-32\r\n", NoResult, true, "", "Invalid Elementfile."},
    {"Refused substructure record after three entries",
     Lines({"Substr File=refused_after_three.sdf", Mol, Res, Prog, Stop, Sem}), Absent, Absent, 1, "-10004\r\n",
     NoResult, true, "",
     "Substr File: refused_after_three.sdf: the import stopped at record 4 \"Refused\", which was refused; 3 entries"},
    {"Refused molecular structure record after three entries",
     Lines({Sub, "Structure File=refused_after_three.sdf", Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-30004\r\n", NoResult, true},
    {"Molecular import failure replaces the substructure code",
     Lines({"Substr File=refused_after_three.sdf", "Structure File=refused_after_three.sdf", Res, Prog, Stop, Sem}),
     Absent, Absent, 1, "-30004\r\n", NoResult, true},
    {"Reader error counts the entries stored before it",
     Lines({"Substr File=too_many_atoms_after_two.sdf", Mol, Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-10003\r\n", NoResult, true, "",
     "Substr File: too_many_atoms_after_two.sdf, line 26: record 3 \"Too many atoms\": Illegal number of atoms "
     "(allowed 1 - 10). It has 11 atoms; a structure holds at most 10, explicit hydrogens included. kelsor-db "
     "create builds a database from such a file: it folds terminal hydrogens and skips, with a message, records "
     "of more than 10 heavy atoms.",
     "The import ended there with 2 entries stored."},
    {"No substructure set", Lines({Mol, Res, Prog, Stop, Sem}), Absent, Absent, 1, "-1\r\n", NoResult, true, "",
     "Substr File: not named; there are no substructures to search."},

    // Bad input files: a code, the semaphore file, no result file, and a line on standard error.
    {"Empty substructure file", Lines({"Substr File=empty.sdf", Mol, Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-1\r\n", NoResult, true, "", "Substr File: empty.sdf: holds no structure; there are no substructures"},
    {"Empty substructure database gives a matrix without columns",
     Lines({"Substr File=empty.SLB", Mol, Res, Prog, Stop, Sem, Param(0x17)}), Absent, Absent, 0, " 100\r\n",
     "Number of substructures=     0\r\nNumber of molecular structures=     3\r\n0,\r\n     1,\r\n     2,\r\n     3,\r\n", true},
    {"Keyword file whose last record runs to the end of the file",
     Lines({"Substr File=three_fragments.lxf", Mol, Res, Prog, Stop, Sem, Param(0x17)}), Absent, Absent, 0,
     " 100\r\n", "Number of substructures=     3\r\nNumber of molecular structures=     3\r\n"
     "0,1,2,3\r\n     1,1,1,0\r\n     2,0,1,0\r\n     3,1,1,1\r\n", true},
    {"Empty molecular structure file gives a matrix without rows",
     Lines({Sub, "Structure File=empty.sdf", Res, Prog, Stop, Sem, Param(0x17)}), Absent, Absent, 0, " 100\r\n",
     "Number of substructures=     2\r\nNumber of molecular structures=     0\r\n0,1,2\r\n", true},
    {"Binary file as substructure file", Lines({"Substr File=garbage.sdf", Mol, Res, Prog, Stop, Sem}), Absent,
     Absent, 1, "-10001\r\n", NoResult, true, "", "garbage.sdf, line 4: record 1",
     "Illegal number of atoms (allowed 1 - 10)."},
    {"V3000 record", Lines({Sub, "Structure File=v3000.sdf", Res, Prog, Stop, Sem}), Absent, Absent, 1,
     "-30001\r\n", NoResult, true, "",
     "Structure File: v3000.sdf, line 4: record 1 \"x\": V3000 Molfiles are not supported; save the structures as "
     "V2000 Molfiles."},
    {"Damaged gzip-compressed structure file", Lines({Sub, "Structure File=molecules.sdf.gz", Res, Prog, Stop, Sem}), Absent,
     Absent, 1, "-30001\r\n", NoResult, true, "",
     "The compressed data cannot be read to its end (", "Structure File: molecules.sdf.gz"},
    {"Database without its index file", Lines({"Substr File=no_index.SLB", Mol, Res, Prog, Stop, Sem}), Absent,
     Absent, 1, "-10001\r\n", NoResult, true, "", "no_index.SLB: the database cannot be opened"},
    {"Database whose index file is cut inside a record",
     Lines({Sub, "Structure File=cut_index.SLB", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n1,0\r\n", true, "",  // ethanol and acetate; benzene's index record is cut
     "Warning: cut_index.IDN: the index file ends inside a record; the entry it began is left out."},
    {"Record the set refuses is left out with a warning",
     Lines({Sub, "Structure File=self_bonded_first.sdf", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n0,0\r\n1,1\r\n", true, "",
     "Warning: Structure File: self_bonded_first.sdf: record 1 \"record\" left out: it is not a valid structure (atom 1 "
     "is bonded to itself); the records after it move up one row in the result."},
    {"Records beyond ten are left out with a warning",
     Lines({Sub, "Structure File=twelve_molecules.sdf", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n0,0\r\n1,1\r\n1,0\r\n0,0\r\n1,1\r\n1,0\r\n0,0\r\n1,1\r\n1,0\r\n", true, "",
     "Warning: Structure File: twelve_molecules.sdf: records 11 to 12 (2) left out: a structure file loads at most 10 "
     "entries; use a database for more."},
    {"Forty-five records name the range left out",
     Lines({Sub, "Structure File=forty_five_molecules.sdf", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n0,0\r\n1,1\r\n1,0\r\n0,0\r\n1,1\r\n1,0\r\n0,0\r\n1,1\r\n1,0\r\n", true, "",
     "Warning: Structure File: forty_five_molecules.sdf: records 11 to 45 (35) left out: a structure file loads at "
     "most 10 entries; use a database for more."},
    {"File cut inside a record keeps the atoms read and warns",
     Lines({Sub, "Structure File=cut_molecules.sdf", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n0,0\r\n0,0\r\n", true, "",
     "Warning: Structure File: cut_molecules.sdf: the file ends inside record 3, which was read only in part."},
    {"Result file name of 5000 characters", Lines({Sub, Mol, "Result File=" + std::string(5000, 'r'), Prog, Stop, Sem}),
     Absent, Absent, 1, "-64\r\n", NoResult, true, "", "the result file cannot be written."},
    {"Result file that cannot be created", Lines({Sub, Mol, "Result File=no-such-folder/result.txt", Prog, Stop, Sem}),
     Absent, Absent, 1, "-64\r\n", NoResult, true, "", "no-such-folder/result.txt"},

    // Mistakes in the command file: the run says what it made of them.
    {"Misspelt key compares the substructures with themselves and says so",
     Lines({Sub, "Structure Fil=three_molecules.sdf", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0,
     " 100\r\n", "1,0\r\n0,1\r\n", true, "",
     "Warning: job.cmd, line 2: \"Structure Fil=three_molecules.sdf\" holds no known key and is ignored",
     "Warning: job.cmd: no Structure File is named; the substructures are compared with themselves."},
    {"Empty structure file value compares the substructures with themselves and says so",
     Lines({Sub, "Structure File=", Res, Prog, Stop, Sem, Param(0x10)}), Absent, Absent, 0, " 100\r\n",
     "1,0\r\n0,1\r\n", true, "",
     "Warning: job.cmd, line 2: Structure File has no value; the substructures are compared with themselves."},
    {"Hexadecimal option word", Job({"S-Matrix Param=0x17"}), Absent, Absent, 0, " 100\r\n", "10\r\n00\r\n11\r\n",
     true, "",
     "Warning: job.cmd, line 7: S-Matrix Param \"0x17\" is not a decimal number from 0 to 32767 (0x17 is 23); the "
     "run uses the option word 0."},
    {"Option word of letters", Job({"S-Matrix Param=abc"}), Absent, Absent, 0, " 100\r\n", "10\r\n00\r\n11\r\n",
     true, "", "Warning: job.cmd, line 7: S-Matrix Param \"abc\" is not a decimal number from 0 to 32767; the run "
               "uses the option word 0."},
    {"Byte-order mark, blanks after values and quoted names", "\xEF\xBB\xBF" + Lines({
         "Substr File=\"two_fragments.sdf\"", "Structure File=three_molecules.sdf \t", "Result File=\"result.txt\" ",
         "S-Matrix Param=23 ", Prog, Stop, Sem}),
     Absent, Absent, 0, " 100\r\n", Sizes + "0,1,2\r\n     1,1,0\r\n     2,0,0\r\n     3,1,1\r\n", true},

    // An output file that names an input is refused before anything is written.
    {"Result file that is the structure file", Lines({Sub, Mol, "Result File=three_molecules.sdf", Prog, Stop, Sem}),
     Absent, Absent, 1, "-4\r\n", NoResult, true, "",
     "Result File: three_molecules.sdf: the same file as the Structure File; it is refused so that the input is not "
     "overwritten."},
    {"Result file that is the substructure file under another path",
     Lines({Sub, Mol, "Result File=./sub/../two_fragments.sdf", Prog, Stop, Sem}), Absent, Absent, 1, "-4\r\n",
     NoResult, true, "", "Result File: ./sub/../two_fragments.sdf: the same file as the Substr File two_fragments.sdf"},
    {"Result file that is a hard link of the structure file", Lines({Sub, Mol, "Result File=linked.sdf", Prog, Stop, Sem}),
     Absent, Absent, 1, "-4\r\n", NoResult, true, "",
     "Result File: linked.sdf: the same file as the Structure File three_molecules.sdf"},
    {"Result file that is the command file", Lines({Sub, Mol, "Result File=job.cmd", Prog, Stop, Sem}), Absent, Absent,
     1, "-4\r\n", NoResult, true, "", "Result File: job.cmd: the same file as the command file;"},
    {"Result file that is the index file of a database",
     Lines({Sub, "Structure File=cut_index.SLB", "Result File=cut_index.IDN", Prog, Stop, Sem}), Absent, Absent, 1,
     "-4\r\n", NoResult, true, "", "Result File: cut_index.IDN: the same file as the Structure File;"},
    {"Semaphore file that is the substructure file", Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=two_fragments.sdf"}),
     Absent, Absent, 1, "-16\r\n", NoResult, false, "", "Sem End File: two_fragments.sdf: the same file as the Substr File"},
    {"Semaphore file that is the element file",
     Job({"Elementtable=bad-elements.txt", "Sem End File=bad-elements.txt"}), Absent, Absent, 1, "-16\r\n", NoResult,
     false, "", "Sem End File: bad-elements.txt: the same file as the Elementtable;"},
    {"Progress file that is the structure file", Lines({Sub, Mol, Res, "Progress File=three_molecules.sdf", Stop, Sem}),
     Absent, Absent, 2, Absent, NoResult, true, "-1\n",
     "Progress File: three_molecules.sdf: the same file as the Structure File;", "Invalid progress file name."},

    // A status file that cannot be written: a message and a non-zero status instead of a silent run.
    {"Progress file in a folder that does not exist",
     Lines({Sub, Mol, Res, "Progress File=no-such-folder/progress.txt", Stop, Sem}), Absent, Absent, 2, Absent,
     NoResult, true, "-1\n",
     "Progress File: no-such-folder/progress.txt: cannot be written: the folder no-such-folder does not exist.",
     "Invalid progress file name."},
    {"Semaphore file in a folder that does not exist",
     Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=no-such-folder/ready.txt"}), Absent, Absent, 1, "-16\r\n",
     NoResult, false, "",
     "Sem End File: no-such-folder/ready.txt: cannot be written: the folder no-such-folder does not exist."},
    {"Semaphore file that is a folder", Lines({Sub, Mol, Res, Prog, Stop, "Sem End File=folder.sdf"}), Absent, Absent,
     1, "-16\r\n", NoResult, false, "", "Sem End File: folder.sdf: cannot be written: a folder, not a file."},

    {"No progress file named", Lines({Sub, Mol, Res, Stop, Sem}), Absent, Absent, 2, Absent, NoResult, true, "-1\n",
     "Invalid progress file name."},
    {"Empty command file", "", Absent, Absent, 2, Absent, NoResult, false, "-28\n", "Invalid progress file name."},
    {"No progress file and no result file", Lines({Sub, Mol, Stop, Sem}), Absent, Absent, 2, Absent, NoResult, true,
     "-4\n", "Invalid progress file name."},
};

// Holds no state. Each case makes its own temporary folder in the test body, so no files pass from
// one case to the next.
class BatchRun : public ::testing::TestWithParam<TBatchCase> {};

// Fills a folder with every good and damaged input that some row names, records their bytes, runs
// the binary once on the row's command file, then compares status, output files and streams with
// the row. Inputs are made for all rows alike, so a new row can use any of them.
TEST_P(BatchRun, LeavesTheExpectedFiles) {
  const TBatchCase& c = GetParam();
  TTempFolder folder;
  // Some rows rely on a file not being there. The names missing.sdf, a.sdf, b.sdf,
  // missing-elements.txt and no-such-folder must therefore not be created here.
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf", "refused_after_three.sdf",
                              "too_many_atoms_after_two.sdf"})
    CopyFixture(folder, fixture);
  // This file can be read, so its refusal comes from the content, while missing-elements.txt is
  // refused for being absent. Both are expected to give -32.
  folder.Write("bad-elements.txt", "C\r\ncarbon\r\n\r\n  6  0  12.011\r\n");
  folder.Write("empty.sdf", "");
  // An empty database differs from an empty text file: as Substr File it gives a matrix without
  // columns and status 0, where empty.sdf is refused with -1. The index file written next belongs
  // to it, since a database without one cannot be opened.
  folder.Write("empty.SLB", "");
  folder.Write("empty.IDN", "");
  folder.Write("three_fragments.lxf", ThreeKeywordFragments());
  // A binary file under a text file's name: the data file of a structure database.
  folder.Write("garbage.sdf", ReadWholeFile(DataFile("database/three.SLB")));
  folder.Write("v3000.sdf", "x\r\n  Ktk\r\n\r\n  0  0  0     0  0            999 V3000\r\nM  V30 BEGIN CTAB\r\n");
  const std::string molecules = ReadWholeFile(folder / "three_molecules.sdf");
  // The first bond joins atom 1 to itself, so record 1 is left out. Because it stands first, the
  // rows move up and the matrix equals that of the three molecules alone.
  folder.Write("self_bonded_first.sdf", SdRecord({"C", "O"}, {{1, 1, 1}, {1, 2, 1}}) + molecules);
  // Four times three records, two more than the ten that a structure file loads. The expected
  // matrix is the three-row pattern three times plus its first row.
  folder.Write("twelve_molecules.sdf", molecules + molecules + molecules + molecules);
  // Cut after the first two atom lines of the third record.
  folder.Write("cut_molecules.sdf", molecules.substr(0, molecules.find("C   0", molecules.find("Cl  0")) + 5));
  const std::string database = DataFile("database/three");
  const std::string index = ReadWholeFile(database + ".IDN");
  folder.Write("cut_index.SLB", ReadWholeFile(database + ".SLB"));
  // An index record takes 8 bytes, so three records make 24 and the cut leaves 21: two whole
  // records and five bytes of the third. The data file stays complete, and two rows are expected.
  folder.Write("cut_index.IDN", index.substr(0, index.size() - 3));
  // Has no .IDN file beside it on purpose; writing one under this name would defeat the case that
  // expects -10001.
  folder.Write("no_index.SLB", ReadWholeFile(DataFile("database/three.SLB")));
  // 15 times three records. Ten are loaded, so the message must name records 11 to 45, which are
  // 35, and the matrix is the same as for twelve records.
  folder.Write("forty_five_molecules.sdf", Repeat(molecules, 15));
  // The length 10 is needed because the literal contains zero bytes: without it the string would
  // end after the third byte. The few bytes added behind it are no complete compressed stream, so
  // reading fails in the data.
  folder.Write("molecules.sdf.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + "KL\n\x1f");
  // Carries the suffix of a structure file, so that only its being a folder can be the reason for
  // refusal. It serves as Structure File in one row and as semaphore file in another.
  std::filesystem::create_directory(folder / "folder.sdf");
  // Must exist for the path ./sub/../two_fragments.sdf to lead back to the substructure file.
  std::filesystem::create_directory(folder / "sub");
  // A second name for the same file. Comparing path texts cannot find this out, so the row that
  // uses it needs the files themselves to be compared.
  std::filesystem::create_hard_link(folder / "three_molecules.sdf", folder / "linked.sdf");
  // Written before the inputs are recorded, so the command file is covered too; one row names it
  // as its own result file.
  folder.Write("job.cmd", c.CommandFile);
  // Tests the pointer and not the text: an empty string still creates a stop file, only one
  // without content.
  if (c.StopFile) folder.Write("stop.txt", c.StopFile);
  // Every input, to check that the run changed none of them.
  std::map<std::string, std::string> inputs;
  // Has to come after the last input is written and before the run. Folders are passed over
  // because they have no content to read, and files inside them would not be seen.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    if (entry.is_regular_file()) inputs[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
  std::map<std::string, std::string> environment;
  if (c.MatrixLimit) environment["KELSOR_MATRIX_BYTE_LIMIT"] = c.MatrixLimit;

  const auto run = RunKelsor(folder, {"job.cmd"}, environment);

  EXPECT_EQ(run.Status, c.Status) << run.Err;
  if (c.Progress) {
    EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), c.Progress);
  } else {
    EXPECT_FALSE(std::filesystem::exists(folder / "progress.txt"));
  }
  // A missing file and an empty one are told apart here; comparing contents alone might not show
  // the difference.
  if (c.Result == NoResult) {
    EXPECT_FALSE(std::filesystem::exists(folder / "result.txt"));
  } else {
    EXPECT_EQ(ReadWholeFile(folder / "result.txt"), c.Result);
  }
  if (c.Semaphore) {
    EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  } else {
    EXPECT_FALSE(std::filesystem::exists(folder / "ready.txt"));
  }
  EXPECT_EQ(run.Out, c.Stdout);
  // Searching for an empty string succeeds at position 0, so rows without a message pass this
  // line.
  EXPECT_NE(run.Err.find(c.StderrHas), std::string::npos) << run.Err;
  // A finished run that expects no warning must be silent. Failing rows that name no message are
  // left out of this demand.
  if (c.Status == 0 && *c.StderrHas == '\0') {
    EXPECT_EQ(run.Err, "");
  }
  EXPECT_NE(run.Err.find(c.StderrAlso), std::string::npos) << run.Err;
  // Works both ways: a stop file that was there must remain, and a run without one must not create
  // it.
  EXPECT_TRUE(std::filesystem::exists(folder / "stop.txt") == (c.StopFile != nullptr));  // never deleted
  // Guards the rows where an output names an input: the refusal must come before the file is
  // opened for writing, or its old content would be lost.
  for (const auto& [name, content] : inputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadWholeFile(folder / name), content);
  }
}

// GoogleTest wants non-empty, unique names made of letters, digits and underscores, hence the
// filter. "Stop with 1 and CR LF" becomes "Stopwith1andCRLF".
INSTANTIATE_TEST_SUITE_P(Cases, BatchRun, ::testing::ValuesIn(Cases), [](const auto& param) {
  std::string name;
  for (const char* p = param.param.Name; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
  return name;
});

// A decimal number that is too large is treated differently from text that is no decimal number:
// 40000 is expected to become 32767, with every option set, while "abc" and "0x17" in the table
// fall back to 0.
TEST(BatchRunWithAnUnreadableOptionWord, RunsWithEveryOptionAndSaysSo) {
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  folder.Write("job.cmd", Job({Param(40000)}));

  const auto run = RunKelsor(folder, {"job.cmd"});

  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(run.Err.find("job.cmd, line 7: S-Matrix Param \"40000\" is not a decimal number from 0 to 32767; the run "
                         "uses the option word 32767."),
            std::string::npos)
      << run.Err;
}

TEST(BatchRunOnAFullDisk, ReportsTheResultFileAndLeavesTheDeviceAlone) {
  if (!std::filesystem::is_character_file("/dev/full")) KELSOR_SKIP_OUTSIDE_CI("no /dev/full here");
  TTempFolder folder;
  for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
  folder.Write("job.cmd", Lines({Sub, Mol, "Result File=/dev/full", Prog, Stop, Sem}));

  const auto run = RunKelsor(folder, {"job.cmd"});

  // An output must be a regular file or not exist: a device is refused before anything is written.
  EXPECT_EQ(run.Status, 1) << run.Err;
  // -4 refuses the name. A run that had opened the device and failed while writing would report
  // -64 instead.
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "-4\r\n");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  EXPECT_NE(run.Err.find("Result File: /dev/full: a character device, not a regular file."), std::string::npos)
      << run.Err;
  // A run with enough rights could have removed the device while clearing up a failed result, or
  // put a regular file in its place; this shows that it is still there.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(BatchRunOnADiskThatFillsUp, RemovesTheResultFileItBegan) {
  // Every file the run writes may hold 64 bytes: enough for the progress and semaphore files,
  // too little for the result file, whose writing fails part of the way through.
  for (const char* matrixLimit : {"", "1"}) {
    SCOPED_TRACE(*matrixLimit ? "transposed, written during the search" : "normal layout");
    TTempFolder folder;
    for (const char* fixture : {"two_fragments.sdf", "three_molecules.sdf"}) CopyFixture(folder, fixture);
    // The option word matters: the two size lines alone take 32 + 39 = 71 bytes, so the result
    // passes 64 bytes before its first matrix row, whatever the layout.
    folder.Write("job.cmd", Job({Param(0x17)}));
    std::map<std::string, std::string> environment;
    if (*matrixLimit) environment["KELSOR_MATRIX_BYTE_LIMIT"] = matrixLimit;

    // The last argument is the limit in bytes for each file the run writes.
    const auto run = testing::WaitForKelsor(folder, testing::StartKelsor(folder, {"job.cmd"}, environment, 64));

    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "-64\r\n");
    EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
    // A result cut short would look like a smaller matrix, so no part of it may stay behind. The
    // semaphore file is written all the same.
    EXPECT_FALSE(std::filesystem::exists(folder / "result.txt"));
    EXPECT_NE(run.Err.find("result.txt: the result file cannot be written."), std::string::npos) << run.Err;
  }
}

TEST(BatchRunOnAnUnreadableFile, ReportsTheImportAndNamesTheFile) {
  TTempFolder folder;
  // Only this fixture is copied, because bind creates the socket's file itself and fails if the
  // name is already taken.
  CopyFixture(folder, "two_fragments.sdf");
  // A socket bound at the file's name exists, yet no one can open it, root included.
  const std::string unreadable = folder / "three_molecules.sdf";
  // The braces clear the whole structure. The copy below adds no terminating zero, so the path
  // ends properly only because the rest of the field is zero.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, to leave room for the terminating zero. The field is short, about a hundred
  // bytes, so a temporary folder with a long path ends the test here rather than binding a cut
  // name.
  ASSERT_LT(unreadable.size(), sizeof address.sun_path);
  unreadable.copy(address.sun_path, unreadable.size());
  const int socketFd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socketFd, 0);
  const int bound = bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // Closing does not remove the name from the folder, so the socket file is still there for the
  // run. It comes before the check of bind so that a failure there leaves no descriptor open.
  close(socketFd);
  ASSERT_EQ(bound, 0);
  folder.Write("job.cmd", Job({}));

  const auto run = RunKelsor(folder, {"job.cmd"});

  EXPECT_EQ(run.Status, 1) << run.Err;
  // An input must be a regular file: the socket is refused before any import.
  EXPECT_EQ(ReadWholeFile(folder / "progress.txt"), "-2\r\n");
  EXPECT_EQ(ReadWholeFile(folder / "ready.txt"), "1");
  EXPECT_FALSE(std::filesystem::exists(folder / "result.txt"));
  EXPECT_NE(run.Err.find("Structure File: three_molecules.sdf: a socket, not a regular file."), std::string::npos)
      << run.Err;
}

TEST(BatchStart, RefusesAMissingCommandFileAndWritesTheCodeToStandardOutput) {
  TTempFolder folder;
  const auto run = RunKelsor(folder, {"missing.cmd"});
  EXPECT_EQ(run.Status, 2);
  // Compared in full, current folder included. The path is made canonical because the temporary
  // folder may be reached through a symbolic link.
  EXPECT_EQ(run.Err, "Invalid command file name.\nCommand file: missing.cmd: no such file (relative names are taken "
                     "from the current folder " + std::filesystem::canonical(folder.Path()).string() + ").\n");
  // The same code as for an empty command file: 4 + 8 + 16 for the result, stop and semaphore
  // files. No progress file is known at this point, so standard output is the only place for it.
  EXPECT_EQ(run.Out, "-28\n");
  // Only the captured output is there: no status file of any kind was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
}

// A kelsor with the desktop opens its window instead (tests/gui/kelsor_binary_test.cpp).
#ifndef KELSOR_DESKTOP_BUILT
TEST(BatchStart, PrintsAUsageWithoutACommandFile) {
  TTempFolder folder;
  // An empty argument has to count as no command file at all and not as a file with an empty name.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    const auto run = RunKelsor(folder, arguments);
    EXPECT_EQ(run.Status, 2);
    // Started wrongly, the binary gives the usage on standard error with status 2. Asked for with
    // --help it goes to standard output with status 0, as the next test checks.
    EXPECT_NE(run.Err.find("usage: kelsor COMMANDFILE"), std::string::npos);
    EXPECT_EQ(run.Out, "");
  }
}
#endif

TEST(BatchStart, PrintsTheUsageAndTheVersionOnRequest) {
  TTempFolder folder;
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const auto run = RunKelsor(folder, {option});
    EXPECT_EQ(run.Status, 0);
    // rfind with position 0 can match only at the start of the text, so this tests how the output
    // begins.
    EXPECT_EQ(run.Out.rfind("usage: kelsor COMMANDFILE\n", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("Substr File"), std::string::npos);
    EXPECT_NE(run.Out.find("docs/batch-mode.md"), std::string::npos);
    EXPECT_EQ(run.Err, "");
  }
  const auto run = RunKelsor(folder, {"--version"});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.rfind("kelsor ", 0), 0u) << run.Out;
  // "kelsor " takes positions 0 to 6, so position 7 must be the first digit of the version. The
  // size check comes first to keep the index inside the string and asks for at least one more
  // character.
  EXPECT_TRUE(run.Out.size() > 8 && std::isdigit(static_cast<unsigned char>(run.Out[7]))) << run.Out;
  // Only the captured output is there: no status file was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 2);
}

TEST(BatchStart, UsesNamesLongerThan127CharactersInFull) {
  TTempFolder folder;
  CopyFixture(folder, "two_fragments.sdf");
  CopyFixture(folder, "three_molecules.sdf");
  // 150 + 4 = 154 characters. Its first 127 are all "r", so a name cut at that length would also
  // lose the suffix and be a different file.
  const std::string longName = std::string(150, 'r') + ".txt";
  const std::string shortened = longName.substr(0, 127);
  folder.Write("job.cmd", Lines({Sub, Mol, "Result File=" + longName, Prog, Stop, Sem, Param(0x10)}));
  const auto run = RunKelsor(folder, {"job.cmd"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(ReadWholeFile(folder / longName), "1,0\r\n0,0\r\n1,1\r\n");
  // Finding the long name is not enough: this also rules out a second file under the shortened
  // one.
  EXPECT_FALSE(std::filesystem::exists(folder / shortened));
}

}  // namespace
}  // namespace kelsor
