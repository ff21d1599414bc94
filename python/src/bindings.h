#pragma once
// The parts of the module `kelsor._kelsor`, each registering its functions, and what they share.

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

namespace kelsor {
class TDataset;
}

namespace kelsor::python {

/// A structure set as Python holds it: the set and the file it was read from.
struct TPythonSet {
  std::shared_ptr<const TDataset> Set;
  std::string Path;
  bool Database = false;
};

/// kelsor.KelsorWarning, the category of every warning of the module.
pybind11::object WarningCategory();
/// kelsor.StructureFileError: a structure file or database that cannot be read as it should.
pybind11::object StructureFileErrorType();
/// Raises kelsor.StructureFileError with Text.
[[noreturn]] void RaiseStructureFileError(const std::string& text);

/// Reads the structure file Path as the import does; the lock is released while it reads.
TPythonSet ReadSet(const std::string& path);
/// A set from a kelsor.StructureSet or a path (str or os.PathLike), read then.
TPythonSet SetFrom(const pybind11::handle& setOrPath);

void RegisterErrors(pybind11::module_& module);
void RegisterStructureSets(pybind11::module_& module);
void RegisterSMatrix(pybind11::module_& module);
void RegisterTools(pybind11::module_& module);

}  // namespace kelsor::python
