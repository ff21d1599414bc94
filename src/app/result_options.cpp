/*
 * Turns the option word into the delimiters of the result file and converts it to and from the
 * dialog's control state. Showing and accepting are not exact inverses: the identity bit is not
 * carried into the controls.
 */
#include "app/result_options.h"

namespace kelsor {

std::string ValueDelimiter(TResultOptions options) {
  if (options & OptDelimComma) return ",";
  if (options & OptDelimBlank) return " ";
  return "";
}

std::string IdSeparator(TResultOptions options) {
  std::string delimiter = ValueDelimiter(options);
  // Values can run together as "101", but identifiers 12 and 3 would read as 123.
  return delimiter.empty() ? std::string(",") : delimiter;
}

TResultDialogControls ShowResultDialog(const TResultFileChoice& choice) {
  using TDelimiter = TResultDialogControls::TDelimiter;
  TResultDialogControls controls;
  controls.Header = (choice.ResultOptions & OptHeader) != 0;
  controls.Row = (choice.ResultOptions & OptSubstructureIds) != 0;
  controls.Column = (choice.ResultOptions & OptStructureIds) != 0;
  // The masked bits are compared as a whole, so comma plus blank (0x30) selects no button,
  // although ValueDelimiter answers "," for it.
  switch (choice.ResultOptions & OptDelimiterMask) {
    case OptDelimComma: controls.Delimiter = TDelimiter::Comma; break;
    case OptDelimBlank: controls.Delimiter = TDelimiter::Blank; break;
    case OptNoDelim: controls.Delimiter = TDelimiter::NoDelim; break;
    default: controls.Delimiter = TDelimiter::None; break;
  }
  controls.FileName = choice.FileName;
  return controls;
}

bool AcceptResultDialog(const TResultDialogControls& controls, TResultFileChoice& choice) {
  using TDelimiter = TResultDialogControls::TDelimiter;
  if (controls.FileName.empty()) return false;
  // Starting from 0 drops every bit without a control; header, comma and identity give 0x211.
  TResultOptions options = 0;
  if (controls.Header) options |= OptHeader;
  if (controls.Row) options |= OptSubstructureIds;
  if (controls.Column) options |= OptStructureIds;
  if (controls.Delimiter == TDelimiter::Comma) options |= OptDelimComma;
  if (controls.Delimiter == TDelimiter::Blank) options |= OptDelimBlank;
  if (controls.Delimiter == TDelimiter::NoDelim) options |= OptNoDelim;
  if (controls.Ident) options |= OptIdentity;
  choice.ResultOptions = options;
  choice.FileName = controls.FileName;
  return true;
}

}  // namespace kelsor
