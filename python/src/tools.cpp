// kelsor.create_database (what `kelsor-db create` does) and kelsor.balance (the equation balancer).

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "chem/line_source.h"
#include "dbtool/database_tool.h"
#include "equation/equation.h"
#include "python_reporter.h"

namespace py = pybind11;

namespace kelsor::python {
namespace {

// Asks os.fspath for the path, so a str and an object with __fspath__ are both accepted; for
// another type Python raises TypeError, which passes through here.
std::string PathText(const py::handle& path) {
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// Empty lines are dropped, so that a trailing line break or a blank line never becomes an empty
// warning: "a\n\nb\n" gives "a" and "b".
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// Checks all arguments first, builds with the interpreter lock released, then turns what the build
// wrote to err into an exception or into warnings.
py::dict CreateDatabaseFromPython(const py::object& base, const py::object& files, const py::object& idTag,
                                  const py::object& shardSize, bool force) {
  TCreateOptions options;
  options.BaseName = PathText(base);
  // A str can itself be iterated: without this check "a.sdf" would be taken for five files named
  // by its single characters.
  if (py::isinstance<py::str>(files) || py::hasattr(files, "__fspath__"))
    throw py::type_error("files must be a list of paths, not one path");
  for (const py::handle file : files) options.FileNames.push_back(PathText(file));
  if (options.FileNames.empty()) throw py::value_error("create_database needs at least one structure file");
  // Every name is checked before the build begins, so a missing file is reported before
  // CreateDatabase is called.
  for (const std::string& file : options.FileNames)
    if (!std::filesystem::exists(file)) {
      PyErr_SetString(PyExc_FileNotFoundError, (file + ": the file does not exist.").c_str());
      throw py::error_already_set();
    }
  if (!idTag.is_none()) options.IdTag = idTag.cast<std::string>();
  if (!shardSize.is_none()) {
    // Read in 64 bits and checked before the cast: 2147483648 is one more than std::int32_t holds.
    const long long size = shardSize.cast<long long>();
    if (size < 1 || size > 0x7FFFFFFF) throw py::value_error("shard_size must be at least 1, not " + std::to_string(size));
    options.ShardSize = static_cast<std::int32_t>(size);
  }
  options.Quiet = false;
  options.Force = force;

  // Ctrl+C stops the build; the interpreter is asked every few tens of milliseconds.
  std::optional<py::error_already_set> interrupted;
  auto lastCheck = std::chrono::steady_clock::now();
  options.Progress = [&](double, std::int32_t) {
    const auto now = std::chrono::steady_clock::now();
    // Once an interrupt is held, every later call answers false without asking the interpreter
    // again.
    if (interrupted) return false;
    if (now - lastCheck < std::chrono::milliseconds(40)) return true;
    lastCheck = now;
    py::gil_scoped_acquire lock;
    // PyErr_CheckSignals runs Python's signal handlers and needs the lock. On failure emplace
    // takes the pending exception (KeyboardInterrupt for Ctrl+C) out of the interpreter, so it too
    // must happen before the lock goes.
    if (PyErr_CheckSignals() != 0) interrupted.emplace();
    return !interrupted;
  };

  std::ostringstream out;
  std::ostringstream err;
  TCreateSummary summary;
  int status = 0;
  {
    // The block ends the release before any Python object is touched below; the destructor takes
    // the lock back also when the build throws. The progress callback takes it for itself in
    // between.
    py::gil_scoped_release unlocked;
    status = CreateDatabase(options, out, err, &summary);
  }
  // Looked at before the status, so that an interrupted build raises the held exception and not an
  // error about files.
  if (interrupted) {
    py::error_already_set error = std::move(*interrupted);
    interrupted.reset();
    throw error;
  }
  std::vector<std::string> lines = LinesOf(err.str());
  if (status != 0) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    if (!summary.AllInputsRead) RaiseStructureFileError(text);
    PyErr_SetString(PyExc_OSError, text.c_str());
    throw py::error_already_set();
  }
  // The summary ends the messages (with shards, a line naming them may follow it); every line
  // before it names a record passed over or a file replaced.
  const std::string summaryStart = options.BaseName + ": ";
  while (!lines.empty() && lines.back().compare(0, summaryStart.size(), summaryStart) == 0) lines.pop_back();
  for (const std::string& line : lines) IssueWarning(line);
  py::dict result;
  result["stored"] = summary.Stored;
  result["skipped"] = summary.Skipped;
  result["folded"] = summary.Folded;
  if (options.ShardSize > 0) result["shards"] = summary.Shards;
  return result;
}

std::vector<std::pair<std::string, std::int64_t>> Balance(const std::string& equation) {
  const TBalanceResult result = BalanceEquation(equation);
  // A message means the equation was refused; no message and no solution is the remaining case, an
  // equation without content.
  if (!result.Message.empty()) throw py::value_error(result.Message);
  if (!result.Solved()) throw py::value_error("No equation given.");
  const std::vector<TEquationTerm> terms = SplitEquation(equation);
  std::vector<std::pair<std::string, std::int64_t>> balanced;
  // Pairs terms and coefficients by position, so both must follow the written order. The caller's
  // own spelling is preferred, and the solver's text stands in where the split gave fewer terms.
  // "H2 + O2 = H2O" gives H2 2, O2 1, H2O 2.
  for (std::size_t k = 0; k < result.Coefficients.size(); ++k)
    balanced.emplace_back(k < terms.size() ? TrimBlanks(terms[k].Text) : result.ComponentTexts[k], result.Coefficients[k]);
  return balanced;
}

}  // namespace

void RegisterTools(py::module_& module) {
  module.def("create_database", &CreateDatabaseFromPython, py::arg("base"), py::arg("files"),
             py::arg("id_tag") = py::none(), py::arg("shard_size") = py::none(), py::arg("force") = false,
             "Builds the database BASE.SLB / BASE.IDN from structure files, as `kelsor-db create` does.\n\n"
             "id_tag: the SD data item that holds the identifier (None: the position among all records).\n"
             "shard_size: records per database; BASE-0001, BASE-0002, ... are written instead of BASE.\n"
             "Records passed over go to warnings; answers {'stored', 'skipped', 'folded'} and, with shard_size,\n"
             "'shards': the bases written, in order.");
  module.def("balance", &Balance, py::arg("equation"),
             "Balances a reaction equation such as \"H2 + O2 = H2O\": a list of (component, coefficient) in the\n"
             "order written. Raises ValueError when a component cannot be read or no single balance exists.");
}

}  // namespace kelsor::python
