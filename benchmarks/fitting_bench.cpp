// The figure window as the fitting bench with 10^5 points, on the display if there is one: a
// change of method and a point left out, each until the fit is shown and the window painted
// again, the plot and the table included; unfiltered and with the Gaussian filter, in the
// ordinary figure and in the polar plot.

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTableView>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <memory>

#include "app/Application.h"
#include "app/BenchTable.h"
#include "app/FigureWindow.h"
#include "app/uMainCalc.h"

using vozedu::fit::Method;

namespace {

// n points measured round a ring of radius 250 in grid coordinates, to the tenth of a millimetre.
QString RingLines(int n) {
    QString text;
    char line[64];
    for (int i = 0; i < n; ++i) {
        const double t = 2.399963 * i;
        const double r = 250 + 0.5 * std::sin(12.9898 * i);
        std::snprintf(line, sizeof line, "%.4f %.4f\n", 674000 + r * std::cos(t), 6580000 + r * std::sin(t));
        text += QLatin1String(line);
    }
    return text;
}

struct Bench {
    std::unique_ptr<TFcirc> main;
    FigureWindow* figure = nullptr;
    QComboBox* method = nullptr;
    QAbstractItemModel* table = nullptr;

    // filter: the cut-off in UPR, 0 for none; polar: the polar plot shown.
    explicit Bench(int n, int64_t filter = 0, bool polar = false) {
        // The window's remembered settings stay out of the user's, and each case starts from a
        // first run: a table left sorted by residual would sort again after every fit.
        qputenv("XDG_CONFIG_HOME", QDir::tempPath().toUtf8() + "/vozedu-fitting-bench");
        QSettings(QStringLiteral("Vozedu"), QStringLiteral("vozedu")).clear();
        static_cast<TApplication*>(QCoreApplication::instance())->ShowErrorBox = [](const QString&, const QString&) {};
        main = std::make_unique<TFcirc>();
        main->DoCreate();
        main->show();
        main->Min->setPlainText(RingLines(n));
        figure = main->Figure;
        figure->findChild<QComboBox*>(QStringLiteral("filter"))->setEditText(filter > 0 ? QString::number(filter) : QString());
        figure->findChild<QCheckBox*>(QStringLiteral("polar"))->setChecked(polar);
        figure->ShowBeside();
        figure->WaitForFit();
        method = figure->findChild<QComboBox*>(QStringLiteral("method"));
        table = figure->findChild<QTableView*>(QStringLiteral("table"))->model();
        QCoreApplication::processEvents();
    }
    // What the user waits for after a change: the fit, then the window free and painted.
    void Shown() const {
        figure->WaitForFit();
        QCoreApplication::processEvents();
        figure->repaint();
    }
    void Choose(Method m) const {
        method->setCurrentIndex(static_cast<int>(m));
        Shown();
    }
};

// The label: the method, and the filter and the plot where they are not the plain ones.
std::string Label(Method m, int64_t filter, bool polar) {
    std::string label(vozedu::fit::MethodName(m));
    if (filter > 0) label += " filter " + std::to_string(filter);
    if (polar) label += " polar";
    return label;
}

// Arg 0: the method changed to, from another one of its kind (lsq from hyper, mzc from mcc);
// arg 1 the filter's cut-off (0: none); arg 2 whether the polar plot is shown.
void BM_BenchMethodChange(benchmark::State& state) {
    const Bench b(100000, state.range(1), state.range(2) != 0);
    const auto to = static_cast<Method>(state.range(0));
    const Method from = to == Method::Lsq ? Method::Hyper : Method::Mcc;
    for (auto _ : state) {
        state.PauseTiming();
        b.Choose(from);
        state.ResumeTiming();
        b.Choose(to);
    }
    if (!b.figure->Fit() || b.figure->Fit()->method != to) state.SkipWithError("no fit");
    state.SetLabel(Label(to, state.range(1), state.range(2) != 0));
}
BENCHMARK(BM_BenchMethodChange)
    ->Args({static_cast<int>(Method::Lsq), 0, 0})
    ->Args({static_cast<int>(Method::Mzc), 0, 0})
    ->Args({static_cast<int>(Method::Lsq), 50, 0})
    ->Args({static_cast<int>(Method::Mzc), 50, 0})
    ->Args({static_cast<int>(Method::Lsq), 50, 1})
    ->Args({static_cast<int>(Method::Mzc), 50, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A tick taken off a point and put back, each a refit of the method in arg 0; with arg 1, in a
// table sorted by residual, which each fit sorts anew; arg 2 the filter's cut-off (0: none).
void BM_BenchLeaveOut(benchmark::State& state) {
    const Bench b(100000, state.range(2));
    const auto m = static_cast<Method>(state.range(0));
    if (state.range(1)) {
        b.figure->findChild<QTableView*>(QStringLiteral("table"))->sortByColumn(BenchTable::Residual, Qt::DescendingOrder);
    }
    b.Choose(m);
    const QModelIndex tick = b.table->index(12345, BenchTable::Used);
    bool out = false;
    for (auto _ : state) {
        out = !out;
        b.table->setData(tick, out ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        b.Shown();
    }
    if (!b.figure->Fit()) state.SkipWithError("no fit");
    state.SetLabel(Label(m, state.range(2), false));
}
BENCHMARK(BM_BenchLeaveOut)
    ->Args({static_cast<int>(Method::Lsq), 0, 0})
    ->Args({static_cast<int>(Method::Lsq), 1, 0})
    ->Args({static_cast<int>(Method::Mzc), 0, 0})
    ->Args({static_cast<int>(Method::Lsq), 0, 50})
    ->Args({static_cast<int>(Method::Lsq), 1, 50})
    ->Args({static_cast<int>(Method::Mzc), 0, 50})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
