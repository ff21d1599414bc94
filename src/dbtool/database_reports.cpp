/*
 * Prints the listing, the file summary and the consistency check of an existing database. Each
 * command hands a lambda to WithDatabase, which opens the database, turns a failure into a message
 * and status 1, and otherwise passes on the status the lambda answers. Results go to out and
 * complaints to err, so the output can be piped on by itself.
 */
#include <filesystem>
#include <ostream>
#include <system_error>

#include "chem/kelsor_exception.h"
#include "database/database.h"
#include "dbtool/database_tool.h"
#include "chem/formula.h"

namespace kelsor {
namespace {

/// Opens BaseName and runs Command on it; a database that cannot be opened or read is named on
/// Err and answers 1.
template <typename TCommand>
int WithDatabase(const std::string& baseName, std::ostream& err, TCommand command) {
  // The database lives inside the try block, so a command may throw in the middle of its loop: the
  // database is destroyed before the handler writes its message.
  try {
    auto database = TStructureDatabase::OpenExisting(baseName);
    if (!database) {
      err << baseName << ": the database cannot be opened (it needs " << baseName << ".SLB and " << baseName
          << ".IDN).\n";
      return 1;
    }
    if (!database->OpeningWarning().empty()) err << "Warning: " << database->OpeningWarning() << '\n';
    return command(*database);
  } catch (const EStructureImportError& error) {
    // An error that carries no file name is reported under the base name.
    err << (error.FileName.empty() ? baseName : error.FileName) << ": " << error.what() << '\n';
    return 1;
  } catch (const EKelsorException& error) {
    err << "kelsor-db: " << error.what() << '\n';
    return 1;
  }
}

std::uintmax_t SizeOf(const std::string& fileName) {
  std::error_code error;
  // The error_code overload reports failure without throwing, so a file whose size cannot be had
  // shows as 0 bytes and the report goes on.
  const auto size = std::filesystem::file_size(fileName, error);
  return error ? 0 : size;
}

}  // namespace

int ListDatabase(const std::string& baseName, std::ostream& out, std::ostream& err) {
  return WithDatabase(baseName, err, [&](TStructureDatabase& database) {
    int status = 0;
    for (std::int32_t i = 0; i < database.Count(); ++i) {
      const TEntry entry = database.Read(i, PartStructure | PartName | PartFormula);
      // One unreadable entry settles the status of the whole listing but does not end the loop.
      if (entry.Unreadable()) {
        err << entry.Error << '\n';
        status = 1;
      }
      out << entry.Ident << '\t' << entry.Name << '\t' << CompactFormulaText(entry.Formula) << '\t'
          << static_cast<int>(entry.Structure.AtomCount) << '\n';
    }
    return status;
  });
}

int DatabaseInfo(const std::string& baseName, std::ostream& out, std::ostream& err) {
  return WithDatabase(baseName, err, [&](TStructureDatabase& database) {
    out << "Entries: " << database.Count() << '\n'
        << "Blocks: " << database.BlockCount() << '\n'
        << "Data file: " << database.DataFileName() << ", " << SizeOf(database.DataFileName()) << " bytes\n"
        << "Index file: " << database.IndexFileName() << ", " << SizeOf(database.IndexFileName()) << " bytes\n";
    return 0;
  });
}

int CheckDatabase(const std::string& baseName, std::ostream& out, std::ostream& err) {
  return WithDatabase(baseName, err, [&](TStructureDatabase& database) {
    std::int32_t damaged = 0;
    std::int32_t previous = 0;
    for (std::int32_t i = 0; i < database.Count(); ++i) {
      const TEntry entry = database.Read(i, AllParts);
      // The tests form one chain, so an entry adds at most 1 to damaged, under the first trouble
      // found.
      if (entry.Fault != TEntryFault::None) {
        ++damaged;
        err << "Entry " << i + 1 << " (identifier " << entry.Ident << "): " << entry.Error << '\n';
      } else if (entry.Ident != database.IndexIdent(i)) {
        // The index names the entry by another identifier than its record holds: the index
        // belongs to another data file, or one of them was changed.
        ++damaged;
        err << "Entry " << i + 1 << " (identifier " << database.IndexIdent(i) << " in the index): its record holds "
            << "identifier " << entry.Ident << ".\n";
      } else if (i > 0 && entry.Ident <= previous) {
        // Equal identifiers count as out of order too. The comparison is with the entry just
        // before: in 3, 9, 5, 6 the 5 is reported and the 6 is not. The test i > 0 keeps the
        // starting 0 of previous from faulting a first identifier of 0 or less.
        ++damaged;
        err << "Entry " << i + 1 << " (identifier " << entry.Ident
            << "): the index is not in ascending identifier order here.\n";
      }
      previous = entry.Ident;
    }
    const bool cutShort = database.IndexCutShort();
    const bool mismatch = database.IndexMismatch();
    // When the index is both cut short and mismatched, only the first is named, while the mismatch
    // still makes the status 1.
    out << baseName << ": " << database.Count() << " entries, " << damaged << " damaged"
        << (cutShort ? ", the index file ends inside a record" : "")
        << (mismatch && !cutShort ? ", the index does not agree with the data file" : "") << ".\n";
    return damaged == 0 && !mismatch ? 0 : 1;
  });
}

}  // namespace kelsor
