// kelsor.smatrix: the S-matrix of two structure sets as a numpy array, computed by the batch
// run's engine with the interpreter lock released.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/bit_vector.h"
#include "app/result_options.h"
#include "app/smatrix.h"
#include "bindings.h"
#include "chem/scanning.h"
#include "python_reporter.h"
#include "structure/dataset.h"

namespace py = pybind11;

namespace kelsor::python {
namespace {

/// A folder of its own for the result file the run writes (the module answers the matrix; the
/// file goes), removed with everything in it.
class TScratchFolder {
 public:
  TScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelsor-smatrix-XXXXXX").string();
    // mkdtemp writes the name it chose over the X characters, so the pattern must be a writable
    // string and is the folder's real path only after the call.
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "Cannot create a scratch folder in " + pattern);
    path_ = pattern;
  }
  ~TScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do, least of all while another exception is on its way.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would remove the folder while the other object still uses it.
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Takes 64 bits so that a negative or too large Python integer is refused here and not cut down by
// the cast.
TResultOptions CheckedOptions(std::int64_t options) {
  if (options < 0 || options > 0x7FFFFFFF)
    throw py::value_error("options must be an option word from 0 to 2147483647, not " + std::to_string(options));
  return static_cast<TResultOptions>(options);
}

// None becomes 0, which stands for no explicit thread count; a number must lie between 1 and 4096.
int CheckedThreads(const py::object& threads) {
  if (threads.is_none()) return 0;
  const long long count = threads.cast<long long>();
  if (count < 1 || count > 4096) throw py::value_error("threads must be at least 1, not " + std::to_string(count));
  return static_cast<int>(count);
}

// Checks the plain arguments first, so that a wrong one fails before a file is read, then gets
// both sets, runs the engine without the lock and turns its outcome into a Python error or an
// array. The engine fills one bit vector for each substructure; the array has one row for each
// molecule, so the copy at the end transposes.
py::array_t<std::uint8_t> SMatrix(const py::object& substructures, const py::object& molecules, std::int64_t options,
                                  const py::object& threads, const py::object& progress) {
  const TResultOptions word = CheckedOptions(options);
  const int threadCount = CheckedThreads(threads);
  if (!progress.is_none() && !PyCallable_Check(progress.ptr())) throw py::type_error("progress must be callable or None");
  const TPythonSet subSet = SetFrom(substructures);
  // One object passed for both sides is read once, and the copy shares its TDataset; the pointer
  // comparison before the run relies on that.
  const TPythonSet molSet = substructures.is(molecules) ? subSet : SetFrom(molecules);
  // The answers do not depend on the file's layout: the run writes its smallest.
  const TResultOptions searchWord = (word & ~0xFF) | OptNoDelim;

  TPythonReporter reporter(progress);
  std::vector<TBitVector> matrix;
  TSMatrixEnvironment environment;
  environment.Reporter = &reporter;
  environment.Threads = threadCount;
  // Asks the run to leave its rows in matrix, since the result file vanishes with the scratch
  // folder on return or on a throw.
  environment.KeepMatrix = &matrix;
  TScratchFolder scratch;
  TSMatrixResult result;
  {
    // Other Python threads can go on during the run; the reporter takes the lock itself when it
    // needs it. The block ends before RaisePending, which must hold the lock.
    py::gil_scoped_release unlocked;
    // The same set on both sides is one set to the run (its damaged entries are counted once).
    const TDataset& molecular = molSet.Set == subSet.Set ? *subSet.Set : *molSet.Set;
    result = ComputeSMatrix(*subSet.Set, molecular, scratch.File("smatrix.txt"), searchWord, environment);
  }
  // Comes before the outcome is looked at, so that an exception of the callback keeps its own type
  // and does not turn into KeyboardInterrupt.
  reporter.RaisePending();
  switch (result.Outcome) {
    case TSMatrixOutcome::Complete:
      break;
    case TSMatrixOutcome::Cancelled:
      // Stopped without a Python error (the run gave up on its own): still an interruption.
      PyErr_SetNone(PyExc_KeyboardInterrupt);
      // Picks up the Python error set just before; the other throws of this kind below work the
      // same way.
      throw py::error_already_set();
    case TSMatrixOutcome::ResultFileFailed:
      PyErr_SetString(PyExc_OSError, reporter.FailureText().c_str());
      throw py::error_already_set();
  }
  reporter.IssueWarnings();
  const std::int32_t n = subSet.Set->Count();
  const std::int32_t m = molSet.Set->Count();
  // The copy below indexes matrix from 0 to n - 1, so it may go on only when the run has kept
  // exactly n rows.
  if (result.DirectOutput || static_cast<std::int32_t>(matrix.size()) != n) {
    const std::string text = "The S-matrix of " + IntToText(n, 0) + " substructures and " + IntToText(m, 0) +
                             " molecular structures does not fit in memory.";
    PyErr_SetString(PyExc_MemoryError, text.c_str());
    throw py::error_already_set();
  }

  // The new array is not zeroed; the loops below write each of its m x n cells.
  py::array_t<std::uint8_t> answers({static_cast<py::ssize_t>(m), static_cast<py::ssize_t>(n)});
  std::uint8_t* cells = answers.mutable_data();
  {
    py::gil_scoped_release unlocked;
    for (std::int32_t k = 0; k < n; ++k) {
      // Cells lie row by row with n to a row: with n = 3, molecule j = 2 and substructure k = 1 go
      // to cell 2 * 3 + 1 = 7.
      const TBitVector& row = matrix[static_cast<std::size_t>(k)];
      for (std::int32_t j = 0; j < m; ++j)
        cells[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) + static_cast<std::size_t>(k)] =
            row.GetBit(j) ? 1 : 0;
    }
  }
  return answers;
}

}  // namespace

void RegisterSMatrix(py::module_& module) {
  module.attr("OPT_IDENTITY") = OptIdentity;
  // The defaults give option word 0, no explicit thread count and no callback; SMatrix takes the
  // last two as Python objects so that it can tell None apart.
  module.def("smatrix", &SMatrix, py::arg("substructures"), py::arg("molecules"), py::arg("options") = 0,
             py::arg("threads") = py::none(), py::arg("progress") = py::none(),
             "The S-matrix: a numpy uint8 array of molecules x substructures, 1 where the substructure occurs.\n\n"
             "substructures, molecules: structure sets (kelsor.read) or paths. options: the option word of the\n"
             "batch run (bits 8..15 are the search options; 0x200 the identity check). threads: None for the\n"
             "KELSOR_THREADS variable or the hardware threads. progress: called with the percentage done before\n"
             "each substructure. Ctrl+C (KeyboardInterrupt) or an exception of progress stops the run.");
}

}  // namespace kelsor::python
