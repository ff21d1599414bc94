/*
 * Shows a text summary for each of two structure sets in its own titled frame. SummaryText turns a
 * TLoadedSetInfo into lines, and the two Show functions put them into their label. The panel keeps
 * no copy of the info, so the caller has to call again after a change.
 */
#include "gui/loaded_sets_panel.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kelsor {
namespace {

QLabel* SummaryLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  // File names and warnings are shown literally; with automatic detection, text that looks like
  // markup would be rendered.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

QGroupBox* Frame(const QString& title, QLabel* label, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  // The layout makes the box the label's parent, so the panel then owns the label through the box.
  layout->addWidget(label);
  return box;
}

}  // namespace

LoadedSetsPanel::LoadedSetsPanel(QWidget* parent)
    : QWidget(parent),
      substructures_(SummaryLabel("SubstructureSummary", this)),
      molecularStructures_(SummaryLabel("MolecularSummary", this)) {
  setObjectName(QStringLiteral("LoadedSetsPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Frame(QStringLiteral("Substructures"), substructures_, this));
  layout->addWidget(Frame(QStringLiteral("Molecular structures"), molecularStructures_, this));
  // Takes up the spare height, so the frames stay at the top.
  layout->addStretch();
  // Empty infos put the "Nothing loaded" text in both labels from the start.
  ShowSubstructures({});
  ShowMolecularStructures({});
}

QString LoadedSetsPanel::SummaryText(const TLoadedSetInfo& info) {
  // An empty file name alone means that no set is loaded; the other fields are then ignored.
  if (info.FileName.isEmpty())
    return QStringLiteral("Nothing loaded. File > Load... or drop a structure file onto this window.");
  const QFileInfo file(info.FileName);
  QStringList lines;
  lines << QStringLiteral("File: %1 (in %2)").arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()));
  lines << QStringLiteral("Kind: %1").arg(info.Database ? QStringLiteral("structure database")
                                                        : QStringLiteral("structure file"));
  lines << QStringLiteral("Entries: %1").arg(info.Entries);
  // Warnings follow their heading one to a line, as stream insertion appends the whole list.
  if (info.Warnings.isEmpty()) lines << QStringLiteral("Warnings: none");
  else lines << QStringLiteral("Warnings:") << info.Warnings;
  return lines.join(QLatin1Char('\n'));
}

void LoadedSetsPanel::ShowSubstructures(const TLoadedSetInfo& info) { substructures_->setText(SummaryText(info)); }

void LoadedSetsPanel::ShowMolecularStructures(const TLoadedSetInfo& info) {
  molecularStructures_->setText(SummaryText(info));
}

}  // namespace kelsor
