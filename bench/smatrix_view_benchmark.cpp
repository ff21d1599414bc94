// The S-matrix window on 100,000 molecular structures x 40 substructures: opening it (model,
// window, first paint) and scrolling it from the first row to the last, one page per step, each
// step painted at once. Runs on Qt's offscreen platform unless a display is given.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <random>

#include "gui/smatrix_window.h"
#include "gui/user_dialogs.h"

namespace {

constexpr int Molecules = 100000;
constexpr int Substructures = 40;

// Each question is answered with an empty optional and each message is dropped, so no dialog can
// hold up a run waiting for a user.
class NoDialogs final : public kelsor::UserDialogs {
 public:
  std::optional<QString> OpenFileName(QWidget*, const QString&, const QStringList&) override { return {}; }
  std::optional<QString> SaveFileName(QWidget*, const QString&) override { return {}; }
  void ShowMessage(QWidget*, const QString&, const QString&, MessageKind) override {}
  std::optional<QString> FolderName(QWidget*, const QString&) override { return {}; }
  std::optional<int> Ask(QWidget*, const QString&, const QString&, const QStringList&) override { return {}; }
};

/// A benzene ring drawn in every column head.
kelsor::TStructure Ring() {
  kelsor::TStructure ring;
  ring.AtomCount = 6;
  const int x[] = {0, 87, 87, 0, -87, -87};
  const int y[] = {100, 50, -50, -100, -50, 50};
  for (int i = 0; i < 6; ++i) {
    kelsor::TAtom& atom = ring.Atoms[i];
    atom.Element = 6;
    atom.X = static_cast<std::int16_t>(x[i]);
    atom.Y = static_cast<std::int16_t>(y[i]);
    atom.NeighbourCount = 2;
    // Neighbours are numbered from 1 while Atoms is indexed from 0: for i = 0 the two lines give 6
    // and 2, which closes the ring.
    atom.Neighbours[0] = static_cast<std::uint8_t>((i + 5) % 6 + 1);
    atom.Neighbours[1] = static_cast<std::uint8_t>((i + 1) % 6 + 1);
    atom.Bonds[0] = 4;
    atom.Bonds[1] = 4;
  }
  return ring;
}

kelsor::TSMatrixData LargeMatrix() {
  kelsor::TSMatrixData data;
  // The fixed seed gives the same matrix on every call, so timings of different runs compare.
  std::mt19937 random(7);
  for (int k = 0; k < Substructures; ++k) {
    kelsor::TBitVector row(Molecules);
    for (int j = 0; j < Molecules; ++j)
      if (random() % 6 == 0) row.ChangeBit(j, kelsor::BitSet);
    data.Rows.push_back(std::move(row));
    data.SubstructureIdents.push_back(k + 1);
  }
  for (int j = 0; j < Molecules; ++j) data.MoleculeIdents.push_back(100000 + j);
  // Names are made on request instead of being stored for all molecules; j counts from 0, so j = 0
  // gives "structure 1".
  data.MoleculeName = [](std::int32_t j) { return QStringLiteral("structure %1").arg(j + 1); };
  return data;
}

NoDialogs dialogs;

void BM_OpenMatrixView(benchmark::State& state) {
  for (auto _ : state) {
    // Filling the matrix takes 4,000,000 random draws (40 x 100,000), which would otherwise count
    // as opening time.
    state.PauseTiming();
    kelsor::TSMatrixData data = LargeMatrix();
    state.ResumeTiming();
    kelsor::SMatrixWindow window(std::move(data), std::vector<kelsor::TStructure>(Substructures, Ring()), nullptr,
                                 kelsor::OptDelimComma, dialogs);
    window.resize(1100, 640);
    window.show();
    // repaint() paints before it returns; update() would only queue a paint event, and no event
    // loop runs here to deliver it.
    window.View()->viewport()->repaint();
    benchmark::DoNotOptimize(window.Model()->rowCount());
  }
}
BENCHMARK(BM_OpenMatrixView)->Unit(benchmark::kMillisecond);

/// One iteration scrolls from the first row to the last, a page per step; the counter gives the
/// time per step.
void BM_ScrollEndToEnd(benchmark::State& state) {
  kelsor::SMatrixWindow window(LargeMatrix(), std::vector<kelsor::TStructure>(Substructures, Ring()), nullptr,
                               kelsor::OptDelimComma, dialogs);
  window.resize(1100, 640);
  window.show();
  // Handles the events pending after show(), so that the first display is not charged to the
  // scrolling.
  QApplication::processEvents();
  QScrollBar* bar = window.View()->verticalScrollBar();
  std::int64_t steps = 0;
  for (auto _ : state) {
    // The test for the end comes after the paint, and setValue clamps to the maximum, so the last
    // page is painted too. With a maximum of 100 and a page of 30, the values 0, 30, 60, 90 and
    // 120 make five steps, the last shown at 100.
    for (int value = 0;; value += bar->pageStep()) {
      bar->setValue(value);
      window.View()->viewport()->repaint();
      ++steps;
      if (value >= bar->maximum()) break;
    }
    bar->setValue(0);
  }
  state.counters["steps"] = benchmark::Counter(static_cast<double>(steps));
  // The rate is steps per second, and kInvert turns it into seconds per step: 2000 steps in 4 s
  // give 500, then 0.002.
  state.counters["time_per_step"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScrollEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the QApplication, whose constructor picks the platform plugin. A
  // QT_QPA_PLATFORM that is already set is kept.
  if (qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
