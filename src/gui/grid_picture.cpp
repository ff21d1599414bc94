/*
 * Renders a structure grid off screen and exports it as an image, SVG, PNG or Molfile text. The
 * image and SVG paths share WholeGridSize for the extent and PaintWholeGrid for the drawing, which
 * works on a copy of the grid. Both file writers build the complete output in memory and pass it
 * to WriteWhole, so a failure while drawing or encoding does not touch the target file. EntryImage
 * sets up a grid of one cell and uses the same path; MolfileText works directly on a structure,
 * with no painting.
 */
#include "gui/grid_picture.h"

#include <QBuffer>
#include <QFontInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chem/element_table.h"
#include "gui/qt_canvas.h"
#include "structure/dataset.h"

namespace kelsor {
namespace {

/// Paints every row of Shown's set at Width x Height (Height at least the rows' height).
void PaintWholeGrid(QPainter& painter, const QFont& font, const TStructureGrid& shown, int width, int height) {
  painter.fillRect(QRect(0, 0, width, height), Qt::white);
  // Selection, scroll position and size are changed on this copy, so the caller's grid keeps its
  // own.
  TStructureGrid grid = shown;
  grid.Select(-1);
  grid.SetScrollPosition(0);
  grid.Resize(width, height);
  QtCanvas canvas(painter, font, QRect(0, 0, width, height));
  grid.Paint(canvas);
}

/// Writes Data to FileName through a temporary file renamed when complete.
bool WriteWhole(const QString& fileName, const QByteArray& data, QString& error) {
  QSaveFile file(fileName);
  // The three steps run in order and stop at the first failure. Without a commit QSaveFile drops
  // its temporary file and the earlier file remains. A partial write counts as a failure.
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
    error = QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

QFont PixelSizedFont(const QFont& font) {
  QFont sized = font;
  // QFontInfo reports the size of the font really in use, which also works for a font given in
  // points, where QFont::pixelSize() is -1.
  sized.setPixelSize(QFontInfo(font).pixelSize());
  return sized;
}

QSize WholeGridSize(const TStructureGrid& grid, int visibleHeight) {
  const int width = std::max(1, grid.Columns() * grid.CellWidth());
  // Without a positive scroll range the visible height is used; the lower bound of 1 avoids an
  // empty image.
  const int height = grid.ScrollRange() > 0 ? grid.ScrollRange() : std::max(1, visibleHeight);
  return {width, height};
}

QImage WholeGridImage(const TStructureGrid& grid, const QFont& font, int visibleHeight, qreal devicePixelRatio) {
  const QSize size = WholeGridSize(grid, visibleHeight);
  // The image holds size times ratio pixels, yet painting stays in drawing pixels: 200 x 100 at
  // ratio 2 gives 400 x 200, painted as 200 x 100.
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  QPainter painter(&image);
  PaintWholeGrid(painter, font, grid, size.width(), size.height());
  return image;
}

bool WriteGridSvg(const TStructureGrid& grid, const QFont& font, int visibleHeight, const QString& title,
                  const QString& fileName, QString& error) {
  const QSize size = WholeGridSize(grid, visibleHeight);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  // The size is written in millimetres: at 96 dots an inch one drawing unit is one CSS pixel.
  generator.setResolution(96);
  generator.setSize(size);
  // A view box equal to the size maps one drawing pixel to one SVG unit.
  generator.setViewBox(QRect(QPoint(0, 0), size));
  generator.setTitle(title);
  {
    // The painter must end before the buffer is closed and read, since the generator completes the
    // document only then; hence the inner scope.
    QPainter painter(&generator);
    PaintWholeGrid(painter, font, grid, size.width(), size.height());
  }
  buffer.close();
  return WriteWhole(fileName, buffer.data(), error);
}

bool WriteGridPng(const TStructureGrid& grid, const QFont& font, int visibleHeight, const QString& fileName,
                  QString& error) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  // Encoding to memory separates a failure of the PNG writer from a failure of the file, which
  // WriteWhole reports.
  if (!WholeGridImage(grid, font, visibleHeight, 1.0).save(&buffer, "PNG")) {
    error = QStringLiteral("Cannot write %1.").arg(fileName);
    return false;
  }
  buffer.close();
  return WriteWhole(fileName, data, error);
}

QImage EntryImage(TDataset& set, int entry, bool showImplicitHydrogens, const QFont& font, int size,
                  qreal devicePixelRatio) {
  TStructureGrid grid(&set, size, size);
  grid.SetShowImplicitHydrogens(showImplicitHydrogens);
  // One column and a range of one entry leave a single square cell, so the picture is Size wide.
  grid.SetFixedLayout(1, size, size);
  grid.SetEntryRange(entry, 1);
  return WholeGridImage(grid, font, size, devicePixelRatio);
}

// Name is written unchanged as the first of three header lines, so it must not contain a line
// break. Atoms are numbered from 1, both in the structure and in the text.
std::string MolfileText(const TStructure& structure, const std::string& name) {
  const int atoms = std::min<int>(structure.AtomCount, MaxAtoms);
  // The middle bond length becomes 1.5, a usual length of drawn bonds.
  std::vector<double> lengths;
  for (int i = 1; i <= atoms; ++i) {
    // The neighbour count is clamped so that a damaged value cannot lead outside the neighbour
    // list.
    const TAtom& a = structure.Atom(i);
    for (int k = 1; k <= std::clamp<int>(a.NeighbourCount, 0, MaxNeighbours); ++k) {
      const int n = a.Neighbour(k);
      // A bond listed at both of its atoms is taken once, from the lower number; neighbours beyond
      // the atoms written are skipped.
      if (n <= i || n > atoms) continue;
      const double length = std::hypot(structure.Atom(n).X - a.X, structure.Atom(n).Y - a.Y);
      if (length > 0) lengths.push_back(length);
    }
  }
  // This scale remains when there is no bond of positive length, as for a single atom.
  double factor = 0.1;
  if (!lengths.empty()) {
    std::sort(lengths.begin(), lengths.end());
    // Lengths 10, 12 and 20 give the middle one, 12, and a factor of 0.125. The middle value is
    // not pulled away by a few very long bonds; an even number of lengths takes the upper of the
    // two.
    factor = 1.5 / lengths[lengths.size() / 2];
  }

  std::string text = name + "\n  Kelsor         2D\n\n";
  char line[96];
  int bondCount = 0;
  for (int i = 1; i <= atoms; ++i) {
    const TAtom& a = structure.Atom(i);
    // The counts line comes before the bonds, so they are counted ahead. This test must match the
    // one in the bond loop below, or the count and the lines disagree.
    for (int k = 1; k <= std::clamp<int>(a.NeighbourCount, 0, MaxNeighbours); ++k)
      if (a.Neighbour(k) > i && a.Neighbour(k) <= atoms) ++bondCount;
  }
  std::snprintf(line, sizeof line, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms, bondCount);
  text += line;
  std::vector<int> charged;
  std::vector<int> isotopes;
  for (int i = 1; i <= atoms; ++i) {
    const TAtom& a = structure.Atom(i);
    // RadicalCharge marks a radical and is no charge, so it must not reach the "M  CHG" lines.
    const int charge = a.Charge == RadicalCharge ? 0 : a.Charge;
    // The V2000 atom line codes charges backwards from 4: +1 is 3, -1 is 5, +3 is 1, -3 is 7, and
    // 4 itself is a radical. Larger charges get 0 here and are given only by "M  CHG".
    const int chargeCode = a.Charge == RadicalCharge ? 4 : (charge == 0 || std::abs(charge) > 3) ? 0 : 4 - charge;
    if (charge != 0) charged.push_back(i);
    if (a.MassDiff != 0) isotopes.push_back(i);
    // The atom line allows only -3 to 4; the "M  ISO" line carries the unclamped mass.
    const int massDiff = std::clamp<int>(a.MassDiff, -3, 4);
    std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s%2d%3d  0  0  0  0  0  0  0  0  0  0\n", a.X * factor,
                  a.Y * factor, 0.0, ElementToSymbol(a.Element).c_str(), massDiff, chargeCode);
    text += line;
  }
  for (int i = 1; i <= atoms; ++i) {
    const TAtom& a = structure.Atom(i);
    for (int k = 1; k <= std::clamp<int>(a.NeighbourCount, 0, MaxNeighbours); ++k) {
      const int n = a.Neighbour(k);
      if (n <= i || n > atoms) continue;
      const int code = a.Bond(k);
      // Codes 1 to 4 are written as they are. BondStereoDown becomes a single bond with stereo
      // value 6, and other codes become type 8, "any".
      const int type = (code >= 1 && code <= 4) ? code : code == BondStereoDown ? 1 : 8;
      const int stereo = code == BondStereoDown ? 6 : 0;
      std::snprintf(line, sizeof line, "%3d%3d%3d%3d\n", i, n, type, stereo);
      text += line;
    }
  }
  // Property lines hold eight entries each; they give what the atom lines cannot (charges
  // beyond 3, mass numbers) and take precedence over them.
  auto propertyLines = [&](const char* tag, const std::vector<int>& list, auto value) {
    // Ten charged atoms give two lines, one with 8 entries and one with 2; an empty list gives
    // none.
    for (std::size_t first = 0; first < list.size(); first += 8) {
      const std::size_t count = std::min<std::size_t>(8, list.size() - first);
      std::snprintf(line, sizeof line, "M  %s%3zu", tag, count);
      text += line;
      for (std::size_t j = first; j < first + count; ++j) {
        std::snprintf(line, sizeof line, " %3d %3d", list[j], value(structure.Atom(list[j])));
        text += line;
      }
      text += "\n";
    }
  };
  propertyLines("CHG", charged, [](const TAtom& a) { return static_cast<int>(a.Charge); });
  // "M  ISO" takes an absolute mass: a main isotope of mass 12 with a difference of 1 is written
  // as 13.
  propertyLines("ISO", isotopes, [](const TAtom& a) { return MainIsotopeMass(a.Element) + a.MassDiff; });
  text += "M  END\n";
  return text;
}

}  // namespace kelsor
