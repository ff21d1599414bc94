#pragma once
// What a batch run says on standard error: the import of one set with the records it left out
// and why it failed, the warnings about the command file, and why the stop file ended the run.

#include <cstdint>
#include <memory>
#include <string>

namespace kelsor {

struct TBatchSettings;
struct TSMatrixResult;
class TBatchReporter;
class TDataset;

/// The entries of Set, 0 when there is none.
std::int32_t EntriesOf(const std::unique_ptr<TDataset>& set);

/// "KEY: FILE: " for a line on standard error.
std::string KeyAndFile(const std::string& key, const std::string& fileName);

/// Imports one set, warning about the records it left out. Answers why the import failed, also
/// by a reader error, naming the file; empty when it succeeded.
std::string ImportForBatch(const std::string& key, const std::string& fileName, std::unique_ptr<TDataset>& set,
                           TBatchReporter& reporter);

/// Warnings about the command file itself: lines that hold no key, values that cannot be used as
/// written, an option word that is not a plain decimal number; and about KELSOR_THREADS.
void WarnAboutCommandFile(const std::string& commandFileName, const TBatchSettings& settings,
                          TBatchReporter& reporter);

/// The run compares the substructures with themselves: says so, with the reason.
void WarnAboutSelfComparison(const std::string& commandFileName, const TBatchSettings& settings,
                             TBatchReporter& reporter);

/// The stop file ended the run: which substructure it stopped before and what was written.
std::string StopText(const TBatchSettings& settings, const TSMatrixResult& result, std::int32_t substructures,
                     bool partial);

}  // namespace kelsor
