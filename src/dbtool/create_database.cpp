#include <unistd.h>

#include <chrono>
#include <memory>
#include <ostream>

#include "chem/kelsor_exception.h"
#include "database/database_writer.h"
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

TStructureDatabaseEntry EntryOf(const TStructureSet& set, std::int32_t ident) {
  TStructureDatabaseEntry entry;
  entry.Ident = ident;
  entry.CasNumber = set.CasNumber;
  entry.MolWeight = set.MolWeight;
  entry.ExtraData = set.ExtraData;
  entry.Formula = set.Formula;
  entry.Structure = set.Structure;
  if (set.Spectrum) entry.Spectrum = *set.Spectrum;
  // Names are stored 7-bit and at most 255 codes long: other characters become "?".
  entry.Name = set.Name.substr(0, 255);
  for (char& c : entry.Name)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return entry;
}

}  // namespace

int CreateDatabase(const TCreateOptions& options, std::ostream& out, std::ostream& err, TCreateSummary* summaryOut) {
  (void)out;
  TCreateSummary summary;
  TProgressBar bar(err, options.ShowProgress && !options.Quiet);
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
  try {
    for (const std::string& fileName : options.FileNames) {
      TStructureRecordReader reader(fileName, options.IdTag);
      if (!reader.IsOpen()) {
        bar.Clear();
        err << fileName << ": the file cannot be opened.\n";
        summary.AllInputsRead = false;
        continue;
      }
      for (;;) {
        const TRecordStatus status = reader.Next();
        if (status == TRecordStatus::End) break;
        ++position;
        const std::string where = fileName + ", record " + std::to_string(reader.RecordNumber()) + ": ";
        if (status == TRecordStatus::Skipped) {
          ++summary.Skipped;
          say(where + "skipped: " + reader.Reason() + ".");
        } else {
          const std::int32_t ident = reader.HasTaggedIdent() ? reader.TaggedIdent() : position;
          if (writer->Append(EntryOf(reader.Entry(), ident))) {
            ++summary.Stored;
            if (reader.HydrogensFolded()) ++summary.Folded;
          } else {
            ++summary.Skipped;
            say(where + "skipped: " + writer->RefusalReason());
          }
        }
        if ((position & 1023) == 0) bar.Show(fileName, reader.FractionRead(), position);
      }
      if (!reader.ReadError().empty()) {
        bar.Clear();
        err << fileName << ": reading stopped after record " << reader.RecordNumber() << ": " << reader.ReadError()
            << ".\n";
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
  err << options.BaseName << ": " << summary.Stored << " records stored, " << summary.Skipped << " skipped";
  if (summary.Folded > 0) err << " (" << summary.Folded << " stored without their terminal hydrogens)";
  err << ".\n";
  if (summaryOut) *summaryOut = summary;
  return summary.AllInputsRead ? 0 : 1;
}

}  // namespace kelsor
