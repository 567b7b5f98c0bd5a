// The figure of 10^3 to 10^5 points: made, laid out, written as SVG and DXF, painted; and what
// the figure window does each time the input box changes, on the display if there is one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/FigurePainter.h"
#include "app/FigureWindow.h"
#include "app/uMainCalc.h"
#include "figure/dxf_writer.h"
#include "figure/figure.h"
#include "figure/svg_writer.h"
#include "platform/command_line.h"

using namespace vozedu::fit;
using namespace vozedu::figure;
using vozedu::points::PointSet;
using vozedu::points::ReadPoints;

namespace {

// n points near a circle in grid coordinates, one "x y" line each.
std::string PointText(int n) {
    std::string text;
    char line[64];
    for (int i = 0; i < n; ++i) {
        const double t = 2.399963 * i;
        const double r = 250 + 0.5 * std::sin(12.9898 * i);
        std::snprintf(line, sizeof line, "%.4f %.4f\n", 674000 + r * std::cos(t), 6580000 + r * std::sin(t));
        text += line;
    }
    return text;
}

struct Run {
    PointSet points;
    FitResult fit;
    explicit Run(int n) : points(ReadPoints(PointText(n))), fit(Fit(points.points, FitOptions{})) {}
    Figure MakeIt() const { return MakeFigure({points.points, std::nullopt, &fit, ""}); }
};

void BM_MakeFigure(benchmark::State& state) {
    const Run run(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(run.MakeIt());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MakeFigure)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Svg(benchmark::State& state) {
    const Figure f = Run(static_cast<int>(state.range(0))).MakeIt();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = FigureSvg(f).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Svg)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Dxf(benchmark::State& state) {
    const Figure f = Run(static_cast<int>(state.range(0))).MakeIt();
    std::size_t bytes = 0;
    for (auto _ : state) bytes = WriteDxf(f).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Dxf)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One repaint of the canvas at the window's size.
void BM_Paint(benchmark::State& state) {
    const Figure f = Run(static_cast<int>(state.range(0))).MakeIt();
    const QFont font = FigureFont(Layout{}.fontSize);
    QImage image(700, 560, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        PaintFigure(p, f, LayOut(f, 700, 560, FigureTextWidth(font)), font);
    }
}
BENCHMARK(BM_Paint)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The figure window following a changed input box: reading it, the fit, the figure, one paint.
void BM_FollowInput(benchmark::State& state) {
    static_cast<TApplication*>(QCoreApplication::instance())->ShowErrorBox = [](const QString&,
                                                                                 const QString&) {};
    auto w = std::make_unique<TFcirc>();
    w->DoCreate();
    w->show();
    w->Min->setPlainText(QString::fromStdString(PointText(static_cast<int>(state.range(0)))));
    w->Figure->ShowBeside();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w->Figure->Refresh();
        w->Figure->Canvas()->repaint();
    }
    if (!w->Figure->Fit()) state.SkipWithError("no fit");
}
BENCHMARK(BM_FollowInput)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
