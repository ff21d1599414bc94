// kelsor.read and kelsor.StructureSet: a structure set read as the import reads it, with its
// identifiers, names, formulas and entries.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/import.h"
#include "bindings.h"
#include "chem/formula.h"
#include "app/file_names.h"
#include "chem/kelsor_exception.h"
#include "chem/line_source.h"
#include "chem/quoted_text.h"
#include "chem/scanning.h"
#include "python_reporter.h"
#include "structure/dataset.h"
#include "structure/structure.h"
#include "structure/structure_set.h"

namespace py = pybind11;

namespace kelsor::python {
namespace {

// Brings its own leading blank, so callers can append it straight after a record number; a name of
// blanks only adds nothing.
std::string RecordName(const std::string& name) {
  const std::string trimmed = TrimBlanks(name);
  return trimmed.empty() ? "" : " " + QuotedForMessage(trimmed);
}

// Numbered("record", 12) gives "record 12".
std::string Numbered(const std::string& what, std::int32_t number) { return what + " " + IntToText(number, 0); }

/// What an import passed over, one warning each; the rows of a matrix follow the stored entries.
std::vector<std::string> LeftOutWarnings(const std::string& path, const TImportReport& report) {
  std::vector<std::string> warnings;
  for (const TLeftOutRecord& record : report.Invalid)
    warnings.push_back(path + ": " + Numbered("record", record.Number) + RecordName(record.Name) +
                       " left out: it is not a valid structure (" + record.Reason +
                       "); the records after it move up one entry.");
  // 0 means that no record was beyond the capacity. First 5 and last 9 give a count of 5 and the
  // text "records 5 to 9 (5)"; first and last both 5 give "record 5".
  if (report.FirstBeyondCapacity > 0) {
    const std::int32_t count = report.LastBeyondCapacity - report.FirstBeyondCapacity + 1;
    const std::string records = count == 1 ? Numbered("record", report.FirstBeyondCapacity)
                                           : Numbered("records", report.FirstBeyondCapacity) + " to " +
                                                 IntToText(report.LastBeyondCapacity, 0) + " (" +
                                                 IntToText(count, 0) + ")";
    warnings.push_back(path + ": " + records + " left out: a structure file loads at most " +
                       IntToText(MaxSetEntries, 0) + " entries; kelsor.create_database builds a database for more.");
  }
  // 0 means that the file did not end inside a record.
  if (report.CutShortRecord > 0)
    warnings.push_back(path + ": the file ends inside " + Numbered("record", report.CutShortRecord) +
                       ", which was read only in part.");
  return warnings;
}

/// The reader error that ended an import, with the place it stood in.
std::string ReaderErrorText(const std::string& path, const EStructureImportError& error, const TImportReport& report,
                            std::int32_t stored) {
  // The reader's own file name goes before the path asked for; the line is added only when it is
  // above 0.
  std::string text = error.FileName.empty() ? path : error.FileName;
  if (error.LineNumber > 0) text += ", line " + IntToText(error.LineNumber, 0);
  text += ": ";
  // The record and its name come before the message and the number of stored entries after it,
  // both only when the report knows the record at which the import stopped.
  if (report.StopRecord > 0) text += Numbered("record", report.StopRecord) + RecordName(report.StopRecordName) + ": ";
  text += error.what();
  if (report.StopRecord > 0) text += " The import ended there with " + IntToText(stored, 0) + " entries stored.";
  return text;
}

// Since it never returns, the cases in ReadSet that call it need no break.
[[noreturn]] void RaiseOsError(PyObject* type, const std::string& text) {
  PyErr_SetString(type, text.c_str());
  throw py::error_already_set();
}

// Holds copies of the texts and numbers, already trimmed and formatted, so an Entry in Python
// stays usable after its set is gone.
struct TPythonEntry {
  std::int32_t Ident = 0;
  std::string Name;
  std::string Formula;
  int AtomCount = 0;
  std::int32_t CasNumber = 0;
  int MolWeight = 0;
  std::string Error;  ///< why the entry could not be read as stored; empty when it could
};

// Negative indexes count from the end as in Python: in a set of 5, -1 becomes 4, while -6 becomes
// -1 and is refused. The IndexError also ends a Python for loop over a StructureSet, which has no
// iterator of its own and is walked through __getitem__.
std::int32_t IndexInSet(const TPythonSet& set, std::int64_t index) {
  const std::int64_t count = set.Set->Count();
  if (index < 0) index += count;
  if (index < 0 || index >= count) throw py::index_error("entry index out of range");
  return static_cast<std::int32_t>(index);
}

// Expects an index already checked by IndexInSet, whose IndexError has to be raised while the lock
// is still held.
TEntry ReadEntry(const TPythonSet& set, std::int32_t index, TEntryParts parts) {
  py::gil_scoped_release unlocked;
  return set.Set->Read(index, parts);
}

// A damaged entry raises nothing and gives no warning here; its reason travels in the error field,
// unlike in TextsOf, which warns.
TPythonEntry EntryAt(const TPythonSet& set, std::int64_t index) {
  const TEntry entry = ReadEntry(set, IndexInSet(set, index), PartStructure | PartName | PartFormula);
  TPythonEntry result;
  result.Ident = entry.Ident;
  result.Name = TrimBlanks(entry.Name);
  result.Formula = FormulaToText(entry.Formula);
  result.AtomCount = entry.Structure.AtomCount;
  result.CasNumber = entry.CasNumber;
  result.MolWeight = entry.MolWeight;
  result.Error = entry.Error;
  return result;
}

/// One text of every entry (its name or formula); an entry that cannot be read is warned about.
template <typename TextOf>
std::vector<std::string> TextsOf(const TPythonSet& set, TEntryParts parts, TextOf textOf) {
  std::vector<std::string> texts;
  // Kept aside during the loop because IssueWarning needs the lock, which is released there.
  std::vector<std::string> damaged;
  {
    py::gil_scoped_release unlocked;
    const std::int32_t count = set.Set->Count();
    texts.reserve(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) {
      const TEntry entry = set.Set->Read(k, parts);
      if (entry.Fault != TEntryFault::None) damaged.push_back(entry.Error);
      // A damaged entry adds its text too, so position k of the list stays entry k of the set.
      // textOf runs without the lock and must not touch Python objects.
      texts.push_back(textOf(entry));
    }
  }
  // If the warnings filter turns one of these into an error, the caller gets that exception and no
  // list.
  for (const std::string& text : damaged) IssueWarning(text);
  return texts;
}

// The array is created and its data pointer taken under the lock; the loop then writes plain
// memory and can do without it.
py::array_t<std::int32_t> IdentifiersOf(const TPythonSet& set) {
  const std::int32_t count = set.Set->Count();
  py::array_t<std::int32_t> idents(count);
  std::int32_t* out = idents.mutable_data();
  py::gil_scoped_release unlocked;
  // Part word 0 asks for none of the optional parts, as only the identifier is used.
  for (std::int32_t k = 0; k < count; ++k) out[k] = set.Set->Read(k, 0).Ident;
  return idents;
}

}  // namespace

// Looks the type up in the module at each call; RegisterErrors must have set the attribute before.
// Needs the lock.
py::object WarningCategory() {
  return py::module_::import("kelsor._kelsor").attr("KelsorWarning");
}

// The type that RegisterErrors stored in the module, so errors raised by hand and those from the
// translator can be caught as one class.
py::object StructureFileErrorType() {
  return py::module_::import("kelsor._kelsor").attr("StructureFileError");
}

// Sets the Python error and throws error_already_set, so C++ destructors run on the way out; the
// lock must be held.
void RaiseStructureFileError(const std::string& text) {
  PyErr_SetString(StructureFileErrorType().ptr(), WithLineBreaks(text).c_str());
  throw py::error_already_set();
}

// Imports without the lock and reports afterwards in a fixed order: a Ctrl+C error, the warnings
// on records left out, the reporter's warnings, then the error that ended the import. A caller
// thus learns what was passed over even when the read fails. If the warnings filter makes an error
// of a warning, that one is raised and the later steps are skipped.
TPythonSet ReadSet(const std::string& path) {
  TPythonReporter reporter;
  TImportReport report;
  std::unique_ptr<TDataset> set;
  bool imported = false;
  std::string readerError;
  {
    py::gil_scoped_release unlocked;
    try {
      imported = ImportAll(path, set, reporter, &report);
    } catch (const EStructureImportError& error) {
      // Kept as text, since raising needs the lock and the warnings are to come first. The set may
      // still be null if the reader failed before one was made, hence the count of 0.
      readerError = ReaderErrorText(path, error, report, set ? set->Count() : 0);
    }
  }
  reporter.RaisePending();
  for (const std::string& warning : LeftOutWarnings(path, report)) IssueWarning(warning);
  reporter.IssueWarnings();
  if (!readerError.empty()) RaiseStructureFileError(readerError);
  // Covers failures that the import reports without throwing; each case except None raises.
  switch (report.Failure) {
    case TImportFailure::None:
      break;
    case TImportFailure::DatabaseNotOpened:
      RaiseOsError(PyExc_FileNotFoundError,
                   path + ": the database cannot be opened (it needs its data file and its index file .IDN).");
    case TImportFailure::FileNotOpened:
      // A file that exists but cannot be opened gives a plain OSError; FileNotFoundError is kept
      // for a path with nothing there.
      RaiseOsError(std::filesystem::exists(path) ? PyExc_OSError : PyExc_FileNotFoundError,
                   path + ": the file cannot be opened.");
    case TImportFailure::RecordRefused:
      RaiseStructureFileError(path + ": the import stopped at " + Numbered("record", report.StopRecord) +
                              RecordName(report.StopRecordName) + ", which was refused; " +
                              IntToText(set ? set->Count() : 0, 0) + " entries were stored before it.");
  }
  // Catches what is left: a run that was stopped, or an import that answered false without naming
  // a failure.
  if (reporter.Stopped() || !imported) RaiseStructureFileError(path + ": the import did not end.");
  if (set && !set->OpeningWarning().empty()) IssueWarning(set->OpeningWarning());
  TPythonSet result;
  result.Path = path;
  // Decided from the name alone, not from what was read.
  result.Database = IsDatabaseFileName(path);
  // A file without structures leaves set null. An empty set takes its place, so Set is never null
  // in a result and len() gives 0 instead of following a null pointer.
  if (!set) {
    IssueWarning(path + ": the file holds no structure.");
    set = std::make_unique<TStructureSet>();
  }
  // Ownership passes from the unique_ptr to a shared_ptr to const; copies of the TPythonSet share
  // one set that can no longer be changed through them.
  result.Set = std::move(set);
  return result;
}

// An existing set is copied as a handle to the same TDataset and not read again; a path is read
// anew at each call, with its warnings. Anything else raises TypeError.
TPythonSet SetFrom(const py::handle& setOrPath) {
  if (py::isinstance<TPythonSet>(setOrPath)) return setOrPath.cast<TPythonSet>();
  if (py::isinstance<py::str>(setOrPath) || py::hasattr(setOrPath, "__fspath__"))
    return ReadSet(py::str(py::module_::import("os").attr("fspath")(setOrPath)).cast<std::string>());
  throw py::type_error("a structure set (kelsor.read) or the path of a structure file is needed");
}

void RegisterStructureSets(py::module_& module) {
  // Entry is registered before StructureSet, whose __getitem__ returns it, so that pybind11 can
  // show the Python name in that method's signature.
  py::class_<TPythonEntry>(module, "Entry", "One entry of a structure set.")
      .def_readonly("ident", &TPythonEntry::Ident, "The identifier: the position in a structure file, the stored one in a database.")
      .def_readonly("name", &TPythonEntry::Name, "The stored name (a database keeps names; a structure file's set does not).")
      .def_readonly("formula", &TPythonEntry::Formula, "The stored molecular formula, as 'C6 H6 O1'; empty when none is stored.")
      .def_readonly("atom_count", &TPythonEntry::AtomCount, "Atoms of the structure as searched.")
      .def_readonly("cas_number", &TPythonEntry::CasNumber, "The CAS number with its check digit last; 0 for none.")
      .def_readonly("mol_weight", &TPythonEntry::MolWeight, "The nominal molecular weight; 0 for none.")
      .def_readonly("error", &TPythonEntry::Error, "Why the entry could not be read as stored; empty when it could.")
      .def("__repr__", [](const TPythonEntry& entry) {
        // Gives "<kelsor.Entry 12 benzene>", or "<kelsor.Entry 12>" for an entry without a name.
        return "<kelsor.Entry " + std::to_string(entry.Ident) + (entry.Name.empty() ? "" : " " + entry.Name) + ">";
      });

  py::class_<TPythonSet>(module, "StructureSet",
                         "A structure set read from a Molfile / SD file (also gzip), a Lexiform file or a database.")
      .def("__len__", [](const TPythonSet& set) { return set.Set->Count(); })
      .def("__getitem__", &EntryAt, py::arg("index"))
      .def_readonly("path", &TPythonSet::Path)
      .def_readonly("is_database", &TPythonSet::Database)
      .def_property_readonly("identifiers", &IdentifiersOf, "The identifiers of all entries in set order (numpy int32).")
      .def_property_readonly("names", [](const TPythonSet& set) {
        // Runs at each access to the property and reads the whole set again, so names[i] in a loop
        // costs a full pass each time; formulas and identifiers work alike.
        return TextsOf(set, PartName, [](const TEntry& entry) { return TrimBlanks(entry.Name); });
      }, "The names of all entries in set order.")
      .def_property_readonly("formulas", [](const TPythonSet& set) {
        return TextsOf(set, PartFormula, [](const TEntry& entry) { return FormulaToText(entry.Formula); });
      }, "The stored formulas of all entries in set order.")
      .def("__repr__", [](const TPythonSet& set) {
        // Takes the count from the set and reads no entry.
        return "<kelsor.StructureSet " + QuotedForMessage(set.Path) + ", " + std::to_string(set.Set->Count()) + " entries>";
      });

  // Goes through SetFrom, so a StructureSet passed here comes back as a set sharing the same data.
  module.def(
      "read", [](const py::object& path) { return SetFrom(path); }, py::arg("path"),
      "Reads a structure set: a Molfile or SD file (also .gz), a Lexiform file (.lxf) or a database (.slb).\n"
      "Records left out and entries changed go to warnings (KelsorWarning); a damaged file raises\n"
      "StructureFileError naming the file, line and record.");
}

}  // namespace kelsor::python
