// The compiled part of the Python package `kelsor`; python/kelsor/__init__.py is its face.

#include <pybind11/pybind11.h>

#include "bindings.h"
#include "chem/element_table.h"

PYBIND11_MODULE(_kelsor, module) {
  module.doc() = "Kelsor: substructure matrices of chemical structure sets";
  module.attr("__version__") = KELSOR_VERSION;
  // Every chemical symbol is resolved through the element table, filled once as the programs do.
  kelsor::LoadElementTable();
  kelsor::python::RegisterErrors(module);
  kelsor::python::RegisterStructureSets(module);
  kelsor::python::RegisterSMatrix(module);
  kelsor::python::RegisterTools(module);
}
