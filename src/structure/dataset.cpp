#include "structure/dataset.h"

#include "chem/kelsor_exception.h"

namespace kelsor {
namespace {
[[noreturn]] void Abstract(const char* operation) {
  throw EKelsorException(std::string("Abstract error: ") + operation + " is not implemented by this set");
}
}  // namespace

TDataset::TDataset() = default;
TDataset::~TDataset() = default;

bool TDataset::Fetch(std::int32_t, TEntryParts) {
  Structure.AtomCount = 0;
  Name.clear();
  Formula.EntryCount = 0;
  Ident = 0;
  CasNumber = 0;
  MolWeight = 0;
  if (Spectrum) Spectrum->PeakCount = 0;
  return false;
}

bool TDataset::FindIdent(std::int32_t, TIndexRecord&, std::int32_t&) { Abstract("FindIdent"); }
bool TDataset::FetchAt(std::int32_t, TEntryParts) { Abstract("FetchAt"); }
std::int32_t TDataset::CurrentPosition() { Abstract("CurrentPosition"); }
bool TDataset::Append() { Abstract("Append"); }

}  // namespace kelsor
