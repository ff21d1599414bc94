#pragma once
// The option word of an S-matrix run: the layout of the result file and, in bits 8..15, the
// search options of every substructure.

#include <cstdint>
#include <string>

namespace kelsor {

using TResultOptions = std::int32_t;

inline constexpr TResultOptions OptHeader = 0x1;           ///< the two size lines
inline constexpr TResultOptions OptSubstructureIds = 0x2;  ///< substructure identifiers
inline constexpr TResultOptions OptStructureIds = 0x4;     ///< molecular structure identifiers
inline constexpr TResultOptions OptDelimComma = 0x10;      ///< values separated by ","
inline constexpr TResultOptions OptDelimBlank = 0x20;      ///< values separated by " "
inline constexpr TResultOptions OptNoDelim = 0x40;         ///< values not separated
inline constexpr TResultOptions OptIdentity = 0x200;       ///< identity check (exact degree, no hydrogens)
inline constexpr TResultOptions OptDelimiterMask = OptDelimComma | OptDelimBlank | OptNoDelim;

/// Bits 8..15 of the option word: the substructure's SearchOptions.
constexpr std::uint8_t SearchOptionsOf(TResultOptions options) {
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(options) >> 8) & 0xFF);
}

/// "," with OptDelimComma, else " " with OptDelimBlank, else empty.
std::string ValueDelimiter(TResultOptions options);

/// The value delimiter when it is not empty, else ",": keeps identifiers apart.
std::string IdSeparator(TResultOptions options);

/// What the result file dialog asks for before an interactive run. The caller fills it
/// (ResultOptions, FileName), the dialog shows it, and reads it back when the user presses Ok.
struct TResultFileChoice {
  TResultOptions ResultOptions = OptNoDelim;  ///< the menu commands start every run from this
  std::string FileName;
};

/// The state of the dialog's controls.
struct TResultDialogControls {
  enum class TDelimiter { None, Comma, Blank, NoDelim };
  bool Header = false;       ///< check box "Header: Numbers of (sub)structures"
  bool Row = false;          ///< check box "Row with substructure ident."
  bool Column = false;       ///< check box "Column with mol. structure ident."
  bool Ident = false;        ///< check box "Check Structures for Identity"
  TDelimiter Delimiter = TDelimiter::None;  ///< the selected delimiter radio button, or none
  std::string FileName;      ///< the result file name field

  bool operator==(const TResultDialogControls&) const = default;
};

/// The controls when the dialog is shown: the check boxes follow their bits, a radio button is
/// selected only when the delimiter bits are exactly its own, the identity box starts unticked.
TResultDialogControls ShowResultDialog(const TResultFileChoice& choice);

/// "Ok": with an empty file name nothing happens (false; the dialog stays open). Otherwise the
/// option word is rebuilt from the controls (not merged with the old one), the file name taken,
/// and the answer is true.
bool AcceptResultDialog(const TResultDialogControls& controls, TResultFileChoice& choice);

}  // namespace kelsor
