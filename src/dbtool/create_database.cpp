#include <unistd.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <ostream>
#include <thread>

#include "app/smatrix_engine.h"
#include "chem/kelsor_exception.h"
#include "database/database_record.h"
#include "database/database_writer.h"
#include "dbtool/build_guard.h"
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

/// Records of a Molfile read ahead and parsed on several threads before they are stored in order.
constexpr std::size_t BatchRecords = 2048;

/// One record of a batch: its lines, its position among all records, then what became of it.
struct TBatchRecord {
  TMolfileRecordText Text;
  std::int32_t Position = 0;
  TMolfileRecordOutcome Outcome;
  std::int32_t Ident = 0;
  bool Coded = false;
  std::vector<std::uint8_t> Payload;
  std::string CodingError;
  std::exception_ptr Failure;  ///< raised while parsing it: the build stops there
};

/// A batch; Next hands its records out to the threads that parse them.
struct TBatch {
  std::vector<TBatchRecord> Records;
  std::size_t Count = 0;
  std::atomic<std::size_t> Next{0};
  std::exception_ptr ReadFailure;  ///< raised by reading after the Count records
};

/// Takes up to BatchRecords records from Reader; a failure to read is kept for after them.
void CollectBatch(TStructureRecordReader& reader, TBatch& batch, std::int32_t& position) {
  batch.Count = 0;
  batch.Next = 0;
  batch.ReadFailure = nullptr;
  if (batch.Records.size() < BatchRecords) batch.Records.resize(BatchRecords);
  try {
    while (batch.Count < BatchRecords && reader.CollectMolfile(batch.Records[batch.Count].Text))
      batch.Records[batch.Count++].Position = ++position;
  } catch (...) {
    batch.ReadFailure = std::current_exception();
  }
}

/// Parses, checks and codes records of Batch until none is left, as the reader and the writer do.
void ParseBatch(TBatch& batch, const std::string& fileName, const std::string& idTag) {
  TStructureSet entry;
  TStructureDatabaseEntry coded;
  for (;;) {
    const std::size_t i = batch.Next.fetch_add(1, std::memory_order_relaxed);
    if (i >= batch.Count) return;
    TBatchRecord& r = batch.Records[i];
    r.Failure = nullptr;
    r.CodingError.clear();
    try {
      r.Outcome = ParseMolfileRecord(r.Text, fileName, idTag, entry);
      if (r.Outcome.Status != TRecordStatus::Read) continue;
      r.Ident = r.Outcome.HasTaggedIdent ? r.Outcome.TaggedIdent : r.Position;
      FillEntry(entry, r.Ident, coded);
      r.Coded = EncodeRecord(coded, r.Payload, r.CodingError);
    } catch (...) {
      r.Failure = std::current_exception();
    }
  }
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
  std::unique_ptr<TStructureDatabaseWriter> writer;
  try {
    writer = TStructureDatabaseWriter::CreateNew(options.BaseName);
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
  const int threads = SMatrixThreadCount(0);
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
                        const std::vector<std::string>& notes, auto&& append) {
        for (const std::string& note : notes) say(note);
        const std::string where = fileName + ", record " + std::to_string(recordNumber) + ": ";
        if (skipped) {
          ++summary.Skipped;
          say(where + "skipped: " + reason + ".");
        } else if (append()) {
          ++summary.Stored;
          if (folded) ++summary.Folded;
        } else {
          ++summary.Skipped;
          say(where + "skipped: " + writer->RefusalReason());
        }
        if ((position & 1023) == 0) bar.Show(fileName, reader.FractionRead(), position);
        if (options.Progress && (position & 63) == 0 && !options.Progress(reader.FractionRead(), position))
          throw EKelsorException("the build was cancelled");
      };
      if (threads > 1 && reader.ReadsMolfiles()) {
        // The calling thread reads the next batch while the others parse this one, then helps
        // them and stores the records in order.
        std::int32_t collected = position;
        TBatch batches[2];
        TBatch* current = &batches[0];
        TBatch* following = &batches[1];
        CollectBatch(reader, *current, collected);
        for (;;) {
          std::vector<std::thread> helpers;
          const bool more = current->Count == BatchRecords && !current->ReadFailure;
          if (current->Count > 0) {
            for (int t = 1; t < threads; ++t)
              helpers.emplace_back(ParseBatch, std::ref(*current), std::cref(fileName), std::cref(options.IdTag));
          }
          if (more) CollectBatch(reader, *following, collected);
          ParseBatch(*current, fileName, options.IdTag);
          for (std::thread& h : helpers) h.join();
          for (std::size_t i = 0; i < current->Count; ++i) {
            TBatchRecord& r = current->Records[i];
            if (r.Failure) std::rethrow_exception(r.Failure);
            ++position;
            settle(r.Outcome.Status == TRecordStatus::Skipped, r.Outcome.Reason, r.Text.RecordNumber, r.Outcome.Folded,
                   r.Outcome.Notes, [&] { return writer->AppendCoded(r.Ident, r.Coded, r.Payload, r.CodingError); });
          }
          if (current->ReadFailure) std::rethrow_exception(current->ReadFailure);
          if (!more) break;
          std::swap(current, following);
        }
      } else {
        TStructureDatabaseEntry coded;
        for (;;) {
          const TRecordStatus status = reader.Next();
          if (status == TRecordStatus::End) break;
          ++position;
          settle(status == TRecordStatus::Skipped, reader.Reason(), reader.RecordNumber(), reader.HydrogensFolded(),
                 reader.Notes(), [&] {
            const std::int32_t ident = reader.HasTaggedIdent() ? reader.TaggedIdent() : position;
            FillEntry(reader.Entry(), ident, coded);
            return writer->Append(coded);
          });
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
    writer->Close();
  } catch (const EKelsorException& error) {
    bar.Clear();
    err << "kelsor-db: " << error.what() << '\n';
    if (summaryOut) *summaryOut = summary;
    return 1;
  }
  bar.Clear();
  if (!options.Quiet)
    for (const std::string& replaced : guard.Replacements()) err << replaced << '\n';
  err << options.BaseName << ": " << summary.Stored << " records stored, " << summary.Skipped << " skipped";
  if (summary.Folded > 0) err << " (" << summary.Folded << " stored without their terminal hydrogens)";
  err << ".\n";
  if (summaryOut) *summaryOut = summary;
  return summary.AllInputsRead ? 0 : 1;
}

}  // namespace kelsor
