// The Molfile text the structure set window copies reads back as the structure it came from.
#include <QTest>
#include <sstream>

#include "chem/element_table.h"
#include "chem/line_source.h"
#include "formats/molfile_reader.h"
#include "gui/grid_picture.h"
#include "gui_test_support.h"

namespace kelsor {

class MolfileTextTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { LoadElementTable(); }

  void CopiedTextReadsBackAsTheSameStructure() {
    // Glycine's zwitterion with a carbon-13: charges, an isotope, a double bond, a stereo bond.
    TStructure given;
    const struct {
      std::uint8_t Element;
      int X, Y, Charge, MassDiff;
    } atoms[] = {{7, 0, 0, 1, 0}, {6, 20, 12, 0, 1}, {6, 40, 0, 0, 0}, {8, 60, 12, -1, 0}, {8, 40, -23, 0, 0}};
    for (const auto& a : atoms) {
      TAtom& atom = given.Atom(++given.AtomCount);
      atom.Element = a.Element;
      atom.X = static_cast<std::int16_t>(a.X);
      atom.Y = static_cast<std::int16_t>(a.Y);
      atom.Charge = static_cast<std::int8_t>(a.Charge);
      atom.MassDiff = static_cast<std::int8_t>(a.MassDiff);
    }
    given.AddBond(1, 2, 1);
    given.AddBond(2, 3, BondStereoDown);
    given.AddBond(3, 4, 1);
    given.AddBond(3, 5, 2);

    const std::string text = MolfileText(given, "glycine");
    QVERIFY(text.rfind("glycine\n", 0) == 0);
    QVERIFY(text.find("M  CHG  2   1   1   4  -1") != std::string::npos);
    QVERIFY(text.find("M  ISO  1   2  13") != std::string::npos);
    std::istringstream stream(text);
    TLineSource source(stream, "copied.mol");
    TStructure read;
    std::int32_t ident = 0;
    ReadMolfileRecord(read, source, ident);
    QCOMPARE(int{read.AtomCount}, 5);
    for (int i = 1; i <= 5; ++i) {
      QCOMPARE(read.Atom(i).Element, given.Atom(i).Element);
      QCOMPARE(read.Atom(i).Charge, given.Atom(i).Charge);
      QCOMPARE(read.Atom(i).MassDiff, given.Atom(i).MassDiff);
      QCOMPARE(read.Atom(i).NeighbourCount, given.Atom(i).NeighbourCount);
      for (int k = 1; k <= given.Atom(i).NeighbourCount; ++k) {
        const int slot = read.FindNeighbour(i, given.Atom(i).Neighbour(k));
        QVERIFY(slot != 0);
        QCOMPARE(read.Atom(i).Bond(slot), given.Atom(i).Bond(k));
      }
    }
    // The shape survives: the oxygen of the double bond stays below its carbon.
    QVERIFY(read.Atom(5).Y < read.Atom(3).Y);
  }
};

KELSOR_GUI_SUITE(MolfileTextTest);

}  // namespace kelsor

#include "molfile_text_test.moc"
