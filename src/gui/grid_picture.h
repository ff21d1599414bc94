#pragma once
// Pictures of a structure grid without a window: every row as an image or an SVG drawing, one
// entry as an image, and an entry as Molfile text. The structure set window copies and saves
// with these, and `kelsor --draw` draws sets with them without a display.

#include <QFont>
#include <QImage>
#include <QString>
#include <string>

#include "depiction/structure_grid.h"

namespace kelsor {

class TDataset;

/// Font with its size in pixels, so that an image or a drawing written at another resolution
/// than the screen's keeps the text as large as the window shows it.
QFont PixelSizedFont(const QFont& font);

/// The size of every row of Grid at its present width (at least 1 x 1).
QSize WholeGridSize(const TStructureGrid& grid, int visibleHeight);

/// Every row of Grid on white, drawn as the window draws it (without the selection), at
/// DevicePixelRatio image pixels a drawing pixel.
QImage WholeGridImage(const TStructureGrid& grid, const QFont& font, int visibleHeight, qreal devicePixelRatio);

/// Writes every row of Grid to FileName as an SVG drawing whose units are drawing pixels.
/// False with Error set when the file could not be written; an earlier file of that name is
/// replaced only by a complete drawing.
bool WriteGridSvg(const TStructureGrid& grid, const QFont& font, int visibleHeight, const QString& title,
                  const QString& fileName, QString& error);

/// Writes every row of Grid to FileName as a PNG image, one pixel a drawing pixel; as WriteGridSvg.
bool WriteGridPng(const TStructureGrid& grid, const QFont& font, int visibleHeight, const QString& fileName,
                  QString& error);

/// Entry of Set drawn alone in a cell of Size x Size pixels, with its identifier.
QImage EntryImage(TDataset& set, int entry, bool showImplicitHydrogens, const QFont& font, int size,
                  qreal devicePixelRatio);

/// The structure of Set's current entry as the text of a V2000 Molfile: Name on the first line
/// (the identifier when there is no name), grid coordinates scaled to bonds 1.5 long, charges
/// and isotopes both in the atom lines and in "M  CHG" / "M  ISO" lines.
std::string MolfileText(const TStructure& structure, const std::string& name);

}  // namespace kelsor
