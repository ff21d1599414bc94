/*
 * Draws the structures of one file into an SVG or PNG picture from the command line, without
 * opening a window. The arguments are parsed into an options record, the set is imported with a
 * reporter that collects messages, and a grid laid out from the options is written to the output
 * file. Errors go to stderr; the exit status is 2 for a wrong command line, 1 when import or
 * writing fails and 0 on success.
 */
#include "gui/draw_command.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/import.h"
#include "chem/kelsor_exception.h"
#include "gui/grid_picture.h"
#include "platform/run_reporter.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

constexpr const char* DrawUsage =
    "usage: kelsor --draw SETFILE OUT.svg|OUT.png [--columns N] [--cell WxH] [--first N] [--count N] [--hydrogens]\n"
    "Draws the structures of SETFILE (a Molfile, SD, LXF file or SLB database) as the structure set\n"
    "window draws them, each with its identifier: N cells to a row (4), each W x H pixels (200x200),\n"
    "from entry --first (1-based, 1) for --count entries (all). --hydrogens draws the hydrogens\n"
    "the valences imply, as the molecular structure window does.\n";

struct TDrawOptions {
  std::string SetFile;
  std::string OutFile;
  int Columns = 4;
  int CellWidth = 200;
  int CellHeight = 200;
  int First = 1;
  // A negative count means all entries; the parser accepts only 1 or more, so -1 cannot come from
  // the command line.
  int Count = -1;
  bool Hydrogens = false;
};

// The whole text must be a number: "12" passes, while "12x", "+5" and an empty text fail. A number
// too large for int is reported as an error by from_chars.
bool ParsePositive(const char* text, int& value, int largest) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && value >= 1 && value <= largest;
}

/// Empty when the command line is sound, else what is wrong with it.
std::string ParseOptions(int argc, char** argv, TDrawOptions& options) {
  int positional = 0;
  // Starts at 2, behind the program name and "--draw".
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--hydrogens") {
      options.Hydrogens = true;
    } else if (argument == "--columns" || argument == "--first" || argument == "--count") {
      int value = 0;
      if (!hasValue || !ParsePositive(argv[i + 1], value, 1000000000)) return argument + " needs a number of 1 or more";
      if (argument == "--columns") {
        // Together with the cell limit of 4000 this keeps the grid's width at 400000 pixels or
        // less, well within int.
        if (value > 100) return "--columns takes at most 100";
        options.Columns = value;
      } else if (argument == "--first") {
        options.First = value;
      } else {
        options.Count = value;
      }
      // Steps over the value just taken, which would otherwise be read as a file name.
      ++i;
    } else if (argument == "--cell") {
      const std::string size = hasValue ? argv[i + 1] : "";
      // "300x200" splits at the x into a width of 300 and a height of 200. A missing value is an
      // empty text without an x and gets the same message.
      const std::size_t x = size.find_first_of("xX");
      if (x == std::string::npos || !ParsePositive(size.substr(0, x).c_str(), options.CellWidth, 4000) ||
          !ParsePositive(size.substr(x + 1).c_str(), options.CellHeight, 4000))
        return "--cell needs WIDTHxHEIGHT in pixels, each 1 to 4000";
      // Any other argument beginning with two dashes is refused rather than taken for a file name.
      ++i;
    } else if (argument.rfind("--", 0) == 0) {
      return "unknown option " + argument;
    } else if (positional == 0) {
      options.SetFile = argument;
      ++positional;
    } else if (positional == 1) {
      options.OutFile = argument;
      ++positional;
    } else {
      return "one set file and one picture file, not " + argument;
    }
  }
  if (positional < 2) return "a set file and a picture file (.svg or .png) are needed";
  // The suffix is compared in lower case, so "OUT.SVG" is accepted too.
  const QString suffix = QFileInfo(QString::fromLocal8Bit(options.OutFile.c_str())).suffix().toLower();
  if (suffix != QLatin1String("svg") && suffix != QLatin1String("png"))
    return "the picture file must end in .svg or .png: " + options.OutFile;
  return {};
}

}  // namespace

bool IsDrawCommandLine(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--draw") == 0; }

// The file is imported before any Qt application object exists, so an import failure returns
// without creating one.
int RunDrawCommand(int argc, char** argv) {
  TDrawOptions options;
  const std::string wrong = ParseOptions(argc, argv, options);
  if (!wrong.empty()) {
    std::fprintf(stderr, "kelsor --draw: %s\n%s", wrong.c_str(), DrawUsage);
    return 2;
  }

  TRecordingReporter reporter;
  reporter.UnattendedRun = true;
  std::unique_ptr<TDataset> set;
  bool imported = false;
  try {
    imported = ImportAll(options.SetFile, set, reporter);
  } catch (const EStructureImportError& error) {
    // A record the import cannot hold ends it with the reason and the place.
    const std::string file = error.FileName.empty() ? options.SetFile : error.FileName;
    if (error.LineNumber > 0)
      std::fprintf(stderr, "kelsor --draw: %s, line %d: %s\n", file.c_str(), static_cast<int>(error.LineNumber), error.what());
    else
      std::fprintf(stderr, "kelsor --draw: %s: %s\n", file.c_str(), error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kelsor --draw: %s: %s\n", options.SetFile.c_str(), error.what());
    return 1;
  }
  // After a successful import only errors and warnings are printed; after a failed one every
  // message is, since any of them may hold the reason.
  for (const TRecordingReporter::Message& message : reporter.Messages)
    if (message.Caption == "Error" || message.Caption == "Warning" || !imported)
      std::fprintf(stderr, "kelsor --draw: %s\n", message.Text.c_str());
  if (!imported || set == nullptr) {
    // Said only when the reporter has no message, so that a failure is not left without an
    // explanation.
    if (reporter.Messages.empty()) std::fprintf(stderr, "kelsor --draw: %s holds no structure\n", options.SetFile.c_str());
    return 1;
  }

  // No display is needed: the drawing goes to a file.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A count of 1 shows Qt only the program name and keeps this command's own options from it.
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  // The default font is available only once the application object exists.
  const QFont font = PixelSizedFont(QGuiApplication::font());

  // The grid gets a plain pointer; the set stays owned here and outlives it.
  TStructureGrid grid(set.get(), options.Columns * options.CellWidth, options.CellHeight);
  grid.SetShowImplicitHydrogens(options.Hydrogens);
  grid.SetFixedLayout(options.Columns, options.CellWidth, options.CellHeight);
  // The command line counts entries from 1, the grid from 0: "--first 1" becomes 0.
  grid.SetEntryRange(options.First - 1, options.Count < 0 ? set->Count() : options.Count);

  const QString outFile = QString::fromLocal8Bit(options.OutFile.c_str());
  QString error;
  // ParseOptions has let only two suffixes through, so whatever is not SVG is PNG.
  const bool svg = QFileInfo(outFile).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
  const bool written = svg ? WriteGridSvg(grid, font, options.CellHeight, QFileInfo(outFile).completeBaseName(),
                                          outFile, error)
                           : WriteGridPng(grid, font, options.CellHeight, outFile, error);
  if (!written) {
    std::fprintf(stderr, "kelsor --draw: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}

}  // namespace kelsor
