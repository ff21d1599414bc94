#pragma once
// What `kelsor-db create` checks before it reads a record: that no other build of the same BASE
// runs, that BASE.SLB and BASE.IDN are none of its inputs, and that they hold a database (or
// nothing) unless --force allows replacing them.

#include <cstdint>
#include <string>
#include <vector>

#include "chem/files.h"

namespace kelsor {

struct TCreateOptions;

/// A file that holds what a Kelsor data file (.SLB) may hold: whole blocks whose records chain
/// from the start to the used end, zero after it (the first blocks are looked at).
bool LooksLikeDatabaseDataFile(const std::string& path);
/// A file that holds what a Kelsor index file (.IDN) may hold: whole records with identifiers in
/// ascending order and positions inside a block (the first records are looked at).
bool LooksLikeDatabaseIndexFile(const std::string& path);

/// The base of shard Shard (1-based) of Base: "BASE-0001".
std::string ShardBaseName(const std::string& base, std::int32_t shard);

class TBuildGuard {
 public:
  /// Locks BASE through the file BASE.lock (held until the guard goes; removed then) and checks
  /// the two outputs (with a shard size, those of every shard that stands there, and that no input
  /// is named as a shard). False, with Problem() (a whole message line), when the build may not run.
  bool Prepare(const TCreateOptions& options);
  const std::string& Problem() const { return problem_; }
  /// What the finished build replaced, one line each: "BASE.SLB and BASE.IDN: the database that
  /// stood there was replaced." or "report.SLB: replaced although it was not a Kelsor database
  /// file (--force)."; empty when nothing stood there.
  const std::vector<std::string>& Replacements() const { return replacements_; }

 private:
  bool CheckOutputs(const std::string& base, const TCreateOptions& options);

  TFileLock lock_;
  std::string problem_;
  std::vector<std::string> replacements_;
};

}  // namespace kelsor
