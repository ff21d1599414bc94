#pragma once
// The commands of `kelsor-db`: building a database from structure files and looking into one.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kelsor {

struct TCreateOptions {
  std::string BaseName;                ///< BASE: BASE.SLB and BASE.IDN are written
  std::vector<std::string> FileNames;  ///< Molfile / SD (also .gz) and Lexiform files, in order
  std::string IdTag;                   ///< SD data item that holds the identifier; empty: positions
  bool Quiet = false;                  ///< only the summary on standard error
  bool ShowProgress = false;           ///< a progress bar on standard error (a terminal)
  bool Force = false;  ///< replace BASE.SLB / BASE.IDN also when they are not a Kelsor database
  /// Records per database: 0 writes one database BASE; N writes BASE-0001, BASE-0002, ... of N records each.
  std::int32_t ShardSize = 0;
  /// Called every few records with the fraction of the current file read and the records read so
  /// far; answering false stops the build (the files written so far are left to the caller).
  std::function<bool(double fraction, std::int32_t records)> Progress;
};

/// What a build did.
struct TCreateSummary {
  std::int32_t Stored = 0;
  std::int32_t Skipped = 0;
  std::int32_t Folded = 0;        ///< stored without their terminal hydrogens
  bool AllInputsRead = true;      ///< every file was opened and read to its end
  std::vector<std::string> Shards;  ///< with a shard size: the bases written, in order
};

/// `kelsor-db create`: reads every record of the files in order and stores those the structure
/// model holds, each as the import stores it. The identifier of a record is its position among
/// all records read (1, 2, ... over all files, skipped records included), or its data item
/// IdTag. Skipped records are named on Err (file, record number, reason) unless Quiet; the
/// summary line ends every build. Answers the process exit status: 0 only when every input was
/// read to its end and the database was written.
///
/// The build locks BASE (a second build of it is refused), refuses outputs that are one of its
/// inputs, and leaves alone an existing BASE.SLB or BASE.IDN that is not a database unless Force.
/// Both files are written under temporary names and renamed into place when complete: a build
/// that fails or is killed leaves the database that stood there whole.
///
/// With a shard size N the stored records go to BASE-0001, BASE-0002, ... in input order, N to
/// each (the last may hold fewer), with the identifiers the single database would give them; each
/// shard is renamed into place when it is full, so that one a failed build leaves is whole. The
/// checks above hold for every shard; the lock is BASE's.
int CreateDatabase(const TCreateOptions& options, std::ostream& out, std::ostream& err,
                   TCreateSummary* summary = nullptr);

/// `kelsor-db list`: identifier, name, formula and atom count of every entry, tab-separated.
int ListDatabase(const std::string& baseName, std::ostream& out, std::ostream& err);
/// `kelsor-db info`: entries, blocks and file sizes.
int DatabaseInfo(const std::string& baseName, std::ostream& out, std::ostream& err);
/// `kelsor-db check`: reads every entry and names each one that cannot be read; status 0 only
/// when none is damaged.
int CheckDatabase(const std::string& baseName, std::ostream& out, std::ostream& err);

/// The command line of `kelsor-db`; answers the exit status.
int RunDatabaseTool(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace kelsor
