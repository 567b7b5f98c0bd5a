// The figure window on the offscreen platform: how it opens, what it shows of the input box and
// of the last Calculate, zooming and panning, the message instead of a circle, and saving.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/FigureWindow.h"
#include "app/uMainCalc.h"
#include "figure/figure.h"
#include "platform/command_line.h"

namespace fs = std::filesystem;
using namespace vozedu::fit;
using namespace vozedu::figure;
using vozedu::points::PointSet;
using vozedu::points::ReadPoints;

namespace {

TApplication* App() { return static_cast<TApplication*>(QCoreApplication::instance()); }

class FigureWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App()->ShowErrorBox = [this](const QString& text, const QString&) { boxes_.push_back(text); };
        vozedu::platform::SetProgramArguments(std::vector<std::string>{"figure_window_test"});
        w_ = std::make_unique<TFcirc>();
        w_->DoCreate();
        w_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w_.get()));
        dir_ = fs::temp_directory_path() /
               (std::string("vozedu_figure_window_test_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        w_.reset();
        App()->ShowErrorBox = &TApplication::ShowModalErrorBox;
        fs::remove_all(dir_);
    }

    FigureWindow& Figure() { return *w_->Figure; }
    const vozedu::figure::Figure& Shown() { return Figure().Canvas()->CurrentFigure(); }

    void Open() {
        Figure().ShowBeside();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Figure()));
    }

    // Puts text into the input box as a paste does, and waits for the figure to follow: it does
    // once typing pauses.
    void Type(const QString& text) {
        w_->Min->setPlainText(text);
        const vozedu::points::PointSet read = ReadPoints(text.toStdString());
        const std::vector<Point> wanted(read.points.begin(), read.points.end());
        const auto follows = [&] {
            const std::vector<Point>& shown = Shown().points;
            return std::equal(shown.begin(), shown.end(), wanted.begin(), wanted.end(),
                              [](Point a, Point b) { return a.x == b.x && a.y == b.y; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(follows(), 5000);
    }

    std::unique_ptr<TFcirc> w_;
    std::vector<QString> boxes_;
    fs::path dir_;
};

TEST_F(FigureWindowTest, OpensByCtrlGAndByTheMenuOfEitherBox) {
    EXPECT_FALSE(Figure().isVisible());
    w_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w_.get()));
    QTest::keyClick(w_->Min, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(Figure().isVisible());
    EXPECT_EQ(Figure().windowTitle(), QStringLiteral("Vozedu – figur"));
    EXPECT_EQ(w_->Min->toPlainText().count(QLatin1Char('g')), 0);  // not typed into the box
    // Beside the main window, not over it, where the screen has room.
    if (w_->screen()->availableGeometry().right() >
        w_->frameGeometry().right() + Figure().frameGeometry().width()) {
        EXPECT_GE(Figure().frameGeometry().left(), w_->frameGeometry().right());
    }

    for (QPlainTextEdit* box : {w_->Min, w_->Mut}) {
        Figure().hide();
        emit box->customContextMenuRequested(QPoint(10, 10));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        // The box's own items stay, the figure's comes last.
        ASSERT_GT(menu->actions().size(), 4);
        QAction* last = menu->actions().back();
        EXPECT_EQ(last->text(), QStringLiteral("Visa figur"));
        last->trigger();
        menu->close();
        EXPECT_TRUE(Figure().isVisible()) << box->objectName().toStdString();
    }
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FigureWindowTest, ShowsThePointsTheFitAndTheChordCircleOfTheLastCalculate) {
    Open();
    EXPECT_FALSE(Figure().ChordCircle());
    EXPECT_EQ(Shown().points.size(), 3u);
    ASSERT_TRUE(Figure().Fit());
    EXPECT_EQ(Figure().Fit()->method, Method::Lsq);
    ASSERT_EQ(Shown().circles.size(), 1u);

    QTest::mouseClick(w_->Bok, Qt::LeftButton);
    // The circle of the report, as the floats it shows.
    ASSERT_TRUE(Figure().ChordCircle());
    EXPECT_EQ(Figure().ChordCircle()->x, 404.2462158203125);
    EXPECT_EQ(Figure().ChordCircle()->y, static_cast<double>(212.014022827148438f));
    EXPECT_EQ(Figure().ChordCircle()->r, 372.06494140625);
    ASSERT_EQ(Shown().circles.size(), 2u);
    EXPECT_TRUE(Shown().circles[0].primary);
    EXPECT_EQ(Shown().circles[1].ink, Ink::Chord);
    // The fit passes through all three points: no whiskers, only rounding.
    EXPECT_TRUE(Shown().whiskers.empty());

    // A Calculate that gives no report takes the chord circle away.
    w_->Min->setPlainText(QStringLiteral("1 2\n3 4\n"));
    QTest::mouseClick(w_->Bok, Qt::LeftButton);
    EXPECT_FALSE(Figure().ChordCircle());
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(FigureWindowTest, FollowsTheInputBoxWithTheGeometricFit) {
    Open();
    Type(QStringLiteral("1 7\n2 6\n5 8\n7 7\n9 5\n3 7\n"));
    ASSERT_EQ(Shown().points.size(), 6u);
    ASSERT_TRUE(Figure().Fit());
    EXPECT_NEAR(Figure().Fit()->circle.x, 4.739782, 1e-6);
    EXPECT_NEAR(Figure().Fit()->circle.y, 2.983533, 1e-6);
    EXPECT_NEAR(Figure().Fit()->circle.r, 4.714226, 1e-6);
    EXPECT_TRUE(Figure().Message().isEmpty());
    EXPECT_TRUE(Shown().message.empty());
}

TEST_F(FigureWindowTest, InputWithoutACircleShowsThePointsAndOneLine) {
    Open();
    for (const QString& text : {QStringLiteral("0 0\n1 1\n2 2\n"), QStringLiteral("5 5\n5 5\n5 5\n"),
                                QStringLiteral("5 5\n"), QString()}) {
        Type(text);
        EXPECT_FALSE(Figure().Message().isEmpty()) << text.toStdString();
        EXPECT_FALSE(Figure().Message().contains(QLatin1Char('\n')));
        EXPECT_EQ(Shown().message, Figure().Message().toStdString());
        EXPECT_TRUE(Shown().circles.empty());
        EXPECT_FALSE(Figure().Fit());
        EXPECT_EQ(Shown().points.size(), ReadPoints(text.toStdString()).points.size());
    }
    EXPECT_TRUE(boxes_.empty());
    // And it comes back.
    Type(QStringLiteral("0 1\n1 0\n0 -1\n"));
    EXPECT_TRUE(Figure().Message().isEmpty());
    ASSERT_TRUE(Figure().Fit());
    EXPECT_NEAR(Figure().Fit()->circle.r, 1, 1e-12);
}

TEST_F(FigureWindowTest, WheelZoomsAboutTheCursorDragPansDoubleClickFits) {
    Open();
    FigureCanvas* canvas = Figure().Canvas();
    const View fitted = canvas->CurrentView();
    for (const QPointF at : {QPointF(200, 150), QPointF(40, 300)}) {
        const View before = canvas->CurrentView();
        const Point under = before.WorldAt(at.x(), at.y());
        QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(canvas, &wheel);
        const View after = canvas->CurrentView();
        EXPECT_NEAR(after.scale / before.scale, 1.2, 1e-12);
        const Point still = after.WorldAt(at.x(), at.y());
        EXPECT_NEAR(still.x, under.x, 1e-9 * std::abs(under.x));
        EXPECT_NEAR(still.y, under.y, 1e-9 * std::abs(under.y));
    }
    // Dragging moves the picture with the mouse.
    const View zoomed = canvas->CurrentView();
    const Point grabbed = zoomed.WorldAt(100, 100);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(canvas, QPoint(130, 80));
    QTest::mouseMove(canvas, QPoint(160, 60));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(160, 60));
    const View panned = canvas->CurrentView();
    EXPECT_NEAR(panned.PixelX(grabbed.x), 160, 1e-6);
    EXPECT_NEAR(panned.PixelY(grabbed.y), 60, 1e-6);
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_NEAR(canvas->CurrentView().scale, fitted.scale, 1e-12 * fitted.scale);
    EXPECT_NEAR(canvas->CurrentView().left, fitted.left, 1e-9);
}

TEST_F(FigureWindowTest, SavesSvgPngAndDxfAndReportsAFileItCannotWrite) {
    Open();
    const QString svg = QString::fromStdString((dir_ / "figur.svg").string());
    const QString png = QString::fromStdString((dir_ / "figur.png").string());
    const QString dxf = QString::fromStdString((dir_ / "figur.dxf").string());
    Figure().Save(svg);
    Figure().Save(png);
    Figure().Save(dxf);

    QFile svgFile(svg);
    ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&svgFile);
    int circles = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("circle")) {
            ++circles;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GE(circles, 4);  // the fit, the three points

    const QImage image(png);
    EXPECT_EQ(image.size(), Figure().Canvas()->size() * 2);

    QFile dxfFile(dxf);
    ASSERT_TRUE(dxfFile.open(QIODevice::ReadOnly));
    const QByteArray drawing = dxfFile.readAll();
    EXPECT_EQ(drawing.count("POINT\r\n  8\r\nPUNKTER\r\n"), 3);
    EXPECT_EQ(drawing.count("CIRCLE\r\n  8\r\nCIRKEL\r\n"), 1);
    EXPECT_TRUE(drawing.endsWith("  0\r\nEOF\r\n"));

    // Through the handler boundary, as Spara… runs: the error box, the earlier file untouched.
    const QString missing = QString::fromStdString((dir_ / "nix" / "figur.svg").string());
    TApplication::Dispatch(&Figure(), [&] { Figure().Save(missing); });
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], QStringLiteral("Cannot create file ") + missing + QLatin1Char('.'));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(FigureWindowTest, HundredThousandPointsAreDrawnOncePerPixel) {
    QString text;
    for (int i = 0; i < 100000; ++i) {
        const double a = i * 2.399963, r = 250 + 0.5 * std::sin(i * 12.9898);
        text += QString::number(1000 + r * std::cos(a), 'g', 12) + QLatin1Char(' ') +
                QString::number(2000 + r * std::sin(a), 'g', 12) + QLatin1Char('\n');
    }
    w_->Min->setPlainText(text);
    Open();
    ASSERT_EQ(Shown().points.size(), 100000u);
    ASSERT_TRUE(Figure().Fit());
    EXPECT_NEAR(Figure().Fit()->circle.r, 250, 0.01);
    // Drawn: the ring of points is dark where it crosses the middle row of the canvas.
    const QImage shot = Figure().Canvas()->grab().toImage();
    const Layout l = Figure().Canvas()->CurrentLayout();
    int dark = 0;
    const int row = static_cast<int>(l.view.PixelY(2000));
    for (int x = static_cast<int>(l.plot.left); x < static_cast<int>(l.plot.Right()); ++x) {
        if (qGray(shot.pixel(x, row)) < 80) ++dark;
    }
    EXPECT_GE(dark, 4);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
