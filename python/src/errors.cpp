// The module's exception and warning types, and C++ errors turned into them.

#include <pybind11/pybind11.h>

#include "bindings.h"
#include "chem/kelsor_exception.h"
#include "chem/scanning.h"
#include "python_reporter.h"

namespace py = pybind11;

namespace kelsor::python {

void RegisterErrors(py::module_& module) {
  // Static because the translator below captures nothing and runs long after this function has
  // returned.
  static py::exception<EStructureImportError> structureFileError(module, "StructureFileError", PyExc_ValueError);
  structureFileError.doc() = "A structure file or database that cannot be read as it should; the message names the file, "
                             "the line and the record.";
  static py::exception<EKelsorException> kelsorError(module, "KelsorError", PyExc_RuntimeError);
  kelsorError.doc() = "A failure of a Kelsor run that is not a damaged file.";
  // PyErr_NewExceptionWithDoc returns a new reference, which the steal takes over; WarningCategory
  // later finds the type through this attribute.
  module.attr("KelsorWarning") =
      py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc("kelsor._kelsor.KelsorWarning",
                                                                  "Something a run passed over or changed and went on.",
                                                                  PyExc_UserWarning, nullptr));
  // An exception that matches neither handler leaves the lambda, and pybind11 hands it to the
  // translators registered earlier.
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      if (pointer) std::rethrow_exception(pointer);
    } catch (const EStructureImportError& error) {
      // The file and line travel beside the message.
      std::string text = error.what();
      if (!error.FileName.empty())
        text = error.FileName + (error.LineNumber > 0 ? ", line " + IntToText(error.LineNumber, 0) : "") + ": " + text;
      structureFileError(WithLineBreaks(text).c_str());
    } catch (const EKelsorException& error) {
      kelsorError(WithLineBreaks(error.what()).c_str());
    }
  });
}

}  // namespace kelsor::python
