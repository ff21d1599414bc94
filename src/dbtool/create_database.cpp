#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <ostream>

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_arena.h>

#include "app/smatrix_engine.h"
#include "chem/kelsor_exception.h"
#include "database/database_record.h"
#include "dbtool/build_guard.h"
#include "dbtool/database_output.h"
#include "dbtool/database_tool.h"
#include "dbtool/record_reader.h"

namespace kelsor {
namespace {

/// A one-line progress display on a terminal, redrawn at most a few times a second.
class TProgressBar {
 public:
  TProgressBar(std::ostream& err, bool enabled) : err_(err), enabled_(enabled) {}
  void Show(const std::string& fileName, double fraction, std::int32_t records) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    shown_ = true;
    const int width = 30;
    const int filled = static_cast<int>(fraction * width + 0.5);
    err_ << '\r' << '[' << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(width - filled), ' ') << "] " << static_cast<int>(fraction * 100 + 0.5)
         << "% " << records << " records  " << fileName << "\033[K" << std::flush;
  }
  /// Removes the bar before a message line, and at the end.
  void Clear() {
    if (!enabled_ || !shown_) return;
    err_ << "\r\033[K" << std::flush;
    shown_ = false;
  }

 private:
  std::ostream& err_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_{};
};

/// Fills Entry for storing Set under Ident. Entry is reused from record to record: of a spectrum
/// only the peaks below its peak count are stored, so only the count is reset.
void FillEntry(const TStructureSet& set, std::int32_t ident, TStructureDatabaseEntry& entry) {
  entry.Ident = ident;
  entry.CasNumber = set.CasNumber;
  entry.MolWeight = set.MolWeight;
  entry.ExtraData = set.ExtraData;
  entry.Formula = set.Formula;
  entry.Structure = set.Structure;
  if (set.Spectrum)
    entry.Spectrum = *set.Spectrum;
  else
    entry.Spectrum.PeakCount = 0;
  // Names are stored 7-bit and at most 255 codes long: other characters become "?".
  entry.Name.assign(set.Name, 0, 255);
  for (char& c : entry.Name)
    if (static_cast<unsigned char>(c) > 127) c = '?';
}

/// Records of a Molfile read, parsed and stored together: one item of the pipeline.
constexpr std::size_t BatchRecords = 256;
/// Batches the pipeline runs through before the calling thread reports on their records (when a
/// progress callback must be called there).
constexpr std::size_t WindowBatches = 32;

/// One record of a batch: its lines, its position among all records, then what became of it.
struct TBatchRecord {
  TMolfileRecordText Text;
  std::int32_t Position = 0;
  TMolfileRecordOutcome Outcome;
  std::int32_t Ident = 0;
  bool Coded = false;
  std::vector<std::uint8_t> Payload;
  std::string CodingError;
  bool Stored = false;   ///< the output took it
  std::string Refusal;   ///< why the output refused it
  std::exception_ptr Failure;  ///< raised while parsing or storing it: the build stops there
};

struct TBatch {
  std::vector<TBatchRecord> Records = std::vector<TBatchRecord>(BatchRecords);
  std::size_t Count = 0;
  std::exception_ptr ReadFailure;  ///< raised by reading after the Count records
  double FractionRead = 0;         ///< of the file, when the batch was read
};

/// Takes up to BatchRecords records from Reader; a failure to read is kept for after them.
void CollectBatch(TStructureRecordReader& reader, TBatch& batch, std::int32_t& position) {
  batch.Count = 0;
  batch.ReadFailure = nullptr;
  try {
    while (batch.Count < BatchRecords && reader.CollectMolfile(batch.Records[batch.Count].Text))
      batch.Records[batch.Count++].Position = ++position;
  } catch (...) {
    batch.ReadFailure = std::current_exception();
  }
}

/// Parses, checks and codes the records of Batch as the reader and the writer do.
void ParseBatch(TBatch& batch, const std::string& fileName, const std::string& idTag) {
  TStructureSet entry;
  TStructureDatabaseEntry coded;
  for (std::size_t i = 0; i < batch.Count; ++i) {
    TBatchRecord& r = batch.Records[i];
    r.Failure = nullptr;
    r.CodingError.clear();
    r.Coded = false;
    try {
      r.Outcome = PrepareMolfileRecord(r.Text, fileName, idTag, entry);
      if (r.Outcome.Status != TRecordStatus::Read) continue;
      r.Ident = r.Outcome.HasTaggedIdent ? r.Outcome.TaggedIdent : r.Position;
      FillEntry(entry, r.Ident, coded);
      // PrepareMolfileRecord stored only a table it found consistent.
      r.Coded = EncodeRecord(coded, r.Payload, r.CodingError, TTableCheck::AlreadyChecked);
    } catch (...) {
      r.Failure = std::current_exception();
    }
  }
}

/// Stores the parsed records of Batch in order; after a failure (Failed) nothing more is stored.
void StoreBatch(TBatch& batch, TDatabaseOutput& output, std::atomic<bool>& failed) {
  for (std::size_t i = 0; i < batch.Count; ++i) {
    TBatchRecord& r = batch.Records[i];
    r.Stored = false;
    r.Refusal.clear();
    if (failed || r.Failure) {
      failed = true;
      continue;
    }
    if (r.Outcome.Status != TRecordStatus::Read) continue;
    try {
      r.Stored = output.AppendCoded(r.Ident, r.Coded, r.Payload, r.CodingError);
      if (!r.Stored) r.Refusal = output.RefusalReason();
    } catch (...) {
      r.Failure = std::current_exception();
      failed = true;
    }
  }
}

/// "BASE-0001 to BASE-0004", "BASE-0001 and BASE-0002" or "BASE-0001".
std::string ShardsText(const std::vector<std::string>& shards) {
  if (shards.size() == 1) return shards.front();
  return shards.front() + (shards.size() == 2 ? " and " : " to ") + shards.back();
}

}  // namespace

int CreateDatabase(const TCreateOptions& options, std::ostream& out, std::ostream& err, TCreateSummary* summaryOut) {
  (void)out;
  TCreateSummary summary;
  TProgressBar bar(err, options.ShowProgress && !options.Quiet);
  TBuildGuard guard;
  if (!guard.Prepare(options)) {
    err << guard.Problem() << '\n';
    return 1;
  }
  std::unique_ptr<TDatabaseOutput> output;
  try {
    output = std::make_unique<TDatabaseOutput>(options.BaseName, options.ShardSize, !options.IdTag.empty());
  } catch (const EKelsorException& error) {
    err << "kelsor-db: " << error.what() << '\n';
    return 1;
  }
  auto say = [&](const std::string& text) {
    if (options.Quiet) return;
    bar.Clear();
    err << text << '\n';
  };

  std::int32_t position = 0;
  // The records of a Molfile go through a pipeline on this many threads: batches read in order,
  // parsed side by side, stored and reported in order (a progress callback only on the calling
  // thread).
  const int threads = SMatrixThreadCount(0);
  // More threads than the machine has cores are asked for only on purpose (KELSOR_THREADS).
  tbb::global_control allowThreads(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
  tbb::task_arena arena(threads);
  try {
    for (const std::string& fileName : options.FileNames) {
      TStructureRecordReader reader(fileName, options.IdTag);
      if (!reader.IsOpen()) {
        bar.Clear();
        err << fileName << ": the file cannot be opened.\n";
        summary.AllInputsRead = false;
        continue;
      }
      const std::int32_t positionBefore = position;
      // What becomes of one record, in file order.
      auto settle = [&](bool skipped, const std::string& reason, std::int32_t recordNumber, bool folded,
                        const std::vector<std::string>& notes, bool stored, const std::string& refusal,
                        double fractionRead) {
        for (const std::string& note : notes) say(note);
        // The place is spelt out only for a record that is named.
        auto where = [&] { return fileName + ", record " + std::to_string(recordNumber) + ": "; };
        if (skipped) {
          ++summary.Skipped;
          say(where() + "skipped: " + reason + ".");
        } else if (stored) {
          ++summary.Stored;
          if (folded) ++summary.Folded;
        } else {
          ++summary.Skipped;
          say(where() + "skipped: " + refusal);
        }
        if ((position & 1023) == 0) bar.Show(fileName, fractionRead, position);
        if (options.Progress && (position & 63) == 0 && !options.Progress(fractionRead, position))
          throw EKelsorException("the build was cancelled");
      };
      if (reader.ReadsMolfiles()) {
        // With a progress callback the records are reported on the calling thread, after each
        // window of batches has gone through; otherwise the last stage reports them as it stores.
        const bool reportAfterWindow = static_cast<bool>(options.Progress);
        const std::size_t tokens = static_cast<std::size_t>(arena.max_concurrency()) * 2;
        // Batch k goes into slot k % size: at most Tokens batches are under way, and they leave the
        // pipeline in order, so a slot is free again when it comes round.
        std::vector<std::unique_ptr<TBatch>> slots(reportAfterWindow ? WindowBatches : tokens);
        for (auto& slot : slots) slot = std::make_unique<TBatch>();
        auto report = [&](TBatch& batch) {
          for (std::size_t i = 0; i < batch.Count; ++i) {
            TBatchRecord& r = batch.Records[i];
            if (r.Failure) std::rethrow_exception(r.Failure);
            ++position;
            settle(r.Outcome.Status == TRecordStatus::Skipped, r.Outcome.Reason, r.Text.RecordNumber,
                   r.Outcome.Folded, r.Outcome.Notes, r.Stored, r.Refusal, batch.FractionRead);
          }
          if (batch.ReadFailure) std::rethrow_exception(batch.ReadFailure);
        };
        std::int32_t collected = position;
        bool readerDone = false;
        while (!readerDone) {
          std::size_t used = 0;
          std::atomic<bool> failed{false};
          arena.execute([&] {
            tbb::parallel_pipeline(
                tokens,
                tbb::make_filter<void, TBatch*>(
                    tbb::filter_mode::serial_in_order,
                    [&](tbb::flow_control& control) -> TBatch* {
                      if (readerDone || failed || (reportAfterWindow && used == slots.size())) {
                        control.stop();
                        return nullptr;
                      }
                      TBatch& batch = *slots[used % slots.size()];
                      CollectBatch(reader, batch, collected);
                      batch.FractionRead = reader.FractionRead();
                      readerDone = batch.Count < BatchRecords || batch.ReadFailure;
                      if (batch.Count == 0 && !batch.ReadFailure) {
                        control.stop();
                        return nullptr;
                      }
                      ++used;
                      return &batch;
                    }) &
                    tbb::make_filter<TBatch*, TBatch*>(tbb::filter_mode::parallel,
                                                       [&](TBatch* batch) {
                                                         ParseBatch(*batch, fileName, options.IdTag);
                                                         return batch;
                                                       }) &
                    tbb::make_filter<TBatch*, void>(tbb::filter_mode::serial_in_order, [&](TBatch* batch) {
                      StoreBatch(*batch, *output, failed);
                      if (!reportAfterWindow) report(*batch);
                    }));
          });
          if (reportAfterWindow)
            for (std::size_t b = 0; b < used; ++b) report(*slots[b]);
        }
      } else {
        TStructureDatabaseEntry coded;
        for (;;) {
          const TRecordStatus status = reader.Next();
          if (status == TRecordStatus::End) break;
          ++position;
          bool stored = false;
          if (status == TRecordStatus::Read) {
            FillEntry(reader.Entry(), reader.HasTaggedIdent() ? reader.TaggedIdent() : position, coded);
            stored = output->Append(coded);
          }
          settle(status == TRecordStatus::Skipped, reader.Reason(), reader.RecordNumber(), reader.HydrogensFolded(),
                 reader.Notes(), stored, stored ? std::string() : output->RefusalReason(), reader.FractionRead());
        }
      }
      if (!reader.ReadError().empty()) {
        bar.Clear();
        err << fileName << ": reading stopped after record " << reader.RecordNumber() << ": " << reader.ReadError()
            << ".\n";
        summary.AllInputsRead = false;
      } else if (position == positionBefore) {
        // An input that gives nothing is a wrong name or a file of another kind, never success.
        bar.Clear();
        err << fileName << ": the file holds no record.\n";
        summary.AllInputsRead = false;
      }
    }
    output->Close();
  } catch (const EKelsorException& error) {
    bar.Clear();
    err << "kelsor-db: " << error.what() << '\n';
    if (!output->Shards().empty())
      err << options.BaseName << ": " << ShardsText(output->Shards()) << " were written whole before the build "
          << "stopped.\n";
    summary.Shards = output->Shards();
    if (summaryOut) *summaryOut = summary;
    return 1;
  }
  bar.Clear();
  summary.Shards = output->Shards();
  if (!options.Quiet) {
    for (const std::string& replaced : guard.Replacements()) {
      // Of shards that stood there, only those written over were replaced.
      const bool written = options.ShardSize <= 0 ||
                           std::any_of(summary.Shards.begin(), summary.Shards.end(), [&](const std::string& shard) {
                             return replaced.compare(0, shard.size() + 1, shard + ".") == 0;
                           });
      if (written) err << replaced << '\n';
    }
  }
  err << options.BaseName << ": " << summary.Stored << " records stored, " << summary.Skipped << " skipped";
  if (summary.Folded > 0) err << " (" << summary.Folded << " stored without their terminal hydrogens)";
  err << ".\n";
  if (!summary.Shards.empty())
    err << options.BaseName << ": " << summary.Shards.size() << (summary.Shards.size() == 1 ? " shard" : " shards")
        << " written: " << ShardsText(summary.Shards) << ".\n";
  if (summaryOut) *summaryOut = summary;
  return summary.AllInputsRead ? 0 : 1;
}

}  // namespace kelsor
