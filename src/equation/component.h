#pragma once
// One component of a chemical equation: the atoms of its formula and its charge.
//
// Written as element symbols with counts ("KMnO4"), groups in parentheses or brackets that may
// nest and carry a count ("Ca(OH)2", "K4[Fe(CN)6]"), "D" for deuterium, an optional leading
// number that is passed over ("2H2O" is H2O), and an optional charge at the end: a sign with its
// magnitude after it ("OH-", "Fe+3", "SO4-2"), or "^" followed by the magnitude and the sign
// ("Fe^3+", "SO4^2-", "NH4^+"). A sign right after a count ("Fe3+", "NH4+") could be either and
// is refused. "e-" is an electron. Counts are plain numbers of any size up to MaxComponentAmount.

#include <cstdint>
#include <string>
#include <vector>

namespace kelsor {

/// The most atoms of one element (and isotope) a component may hold, and the largest charge.
inline constexpr std::int64_t MaxComponentAmount = 1'000'000;

/// A number of atoms of one element: Isotope 0 is the natural mixture, 2 for hydrogen is "D".
struct TComponentAtoms {
  std::uint8_t Element = 0;
  std::uint8_t Isotope = 0;
  std::int64_t Amount = 0;
};

struct TComponent {
  /// In order of first appearance; an element and isotope occurs once.
  std::vector<TComponentAtoms> Atoms;
  std::int64_t Charge = 0;

  /// Atoms of exactly this element and isotope.
  std::int64_t AmountOf(std::uint8_t element, std::uint8_t isotope) const;
};

/// Parses Text (blanks around it are passed over). On a text that does not read as one
/// component, answers false with Error saying why, for example "\"Xy\" is not an element".
bool ParseComponent(const std::string& text, TComponent& component, std::string& error);

/// The component as the equation dialog lists it: "K1 Mn1 O4", "2H2 O1" (isotope before the
/// symbol), every count written; a charge follows as "^" with its magnitude and sign, "O1 H1^-",
/// "Fe1^3+"; an electron is "e^-".
std::string ComponentToText(const TComponent& component);

}  // namespace kelsor
