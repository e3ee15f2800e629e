// The chart component: what it draws, zoom, the cursor prompt, its customization and print
// dialogs, and charts damaged by a bad file. Its data alone: ChartDataTest.cpp.
#include <gtest/gtest.h>
#include <qwt_legend.h>
#include <qwt_legend_label.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "ChartFixture.h"
#include "ChartPrintDialog.h"
#include "CustomizeDialog.h"
#include "DateTime.h"
#include "NumberFormat.h"
#include "QtPrinters.h"
#include "RecordedBoxes.h"
#include "StoredPlainText.h"
#include "StoredRichText.h"
#include "SubsetCurve.h"
#include "TestHome.h"

namespace {
const TDateTime kT0 = EncodeDateTime(2024, 5, 6, 10, 0, 0);
TDateTime At(double seconds) { return kT0 + seconds / 86400.0; }

class ChartTest : public ::testing::Test, protected WithTestApp {
 protected:
  ChartTest() {
    chart.resize(700, 400);
    chart.show();
  }

  // The program's set-up: 3 series, the null value, a date/time axis from kT0, Y from -10 to 50.
  void Configure(int points, double xSeconds = 200) {
    ConfigureChart(settings, chart, 3, points, kT0, At(xSeconds), -10, 50);
  }
  void Put(int point, double seconds, float rh, float t, float td) {
    const float y[3] = {rh, t, td};
    for (int s = 0; s < 3; ++s) {
      ASSERT_TRUE(chart.SetXDataII(s, point, At(seconds)));
      ASSERT_TRUE(chart.SetYData(s, point, y[s]));
    }
  }

  TempProgramFolder folder;
  TAppSettings settings;
  PESGraph chart;
};
}  // namespace

// ---- Drawing -----------------------------------------------------------------------------------------

TEST_F(ChartTest, DrawsItsThreeCurvesTheGapAtANullValueAndTheCursorLine) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, p == 50 ? 999.9f : 42.5f, 22.5f, 2.5f);
  chart.SetVertLineAnnotation(0, At(50));
  chart.SetVertLineAnnotationType(0, ltThinSolid);
  chart.SetVertLineAnnotationText(0, QStringLiteral("10:00:50 T:40.0"));
  RedrawChart(chart);
  const QImage image = Picture(chart);

  auto band = [&](double fromSeconds, double toSeconds, double y) {
    const QPoint a = PixelOf(chart, At(fromSeconds), y), b = PixelOf(chart, At(toSeconds), y);
    return QRect(QPoint(a.x(), a.y() - 3), QPoint(b.x(), b.y() + 3));
  };
  EXPECT_GT(CountTinted(image, band(10, 80, 42.5), Qt::black), 60);
  EXPECT_GT(CountTinted(image, band(10, 180, 22.5), QColor(255, 0, 0)), 60);
  EXPECT_GT(CountTinted(image, band(10, 180, 2.5), QColor(255, 255, 0)), 60);
  // %RH is missing at 100 s: no line from 98 s to 102 s, but the curve goes on after it.
  EXPECT_EQ(CountTinted(image, band(98.5, 101.5, 42.5), Qt::black), 0);
  EXPECT_GT(CountTinted(image, band(110, 180, 42.5), Qt::black), 60);
  // Nor is the null value drawn as a reading: nothing rises towards it.
  EXPECT_EQ(CountTinted(image, QRect(PixelOf(chart, At(96), 49), PixelOf(chart, At(104), 46)), Qt::black), 0);

  const QPoint top = PixelOf(chart, At(50), 50), bottom = PixelOf(chart, At(50), -10);
  EXPECT_GT(CountTinted(image, QRect(QPoint(top.x() - 1, top.y()), QPoint(top.x() + 1, bottom.y())),
                        QColor(0, 0, 255)),
            (bottom.y() - top.y()) / 2);
}

// Where points outnumber pixels the series are thinned as they are drawn. Thinned or drawn point by
// point, every pixel column of the graph area must show the line between the same extremes.
TEST_F(ChartTest, ThinnedSeriesShowTheSameExtremesInEveryPixelColumn) {
  const int kPoints = 16000;
  auto noise = [](int p) { return static_cast<float>(20 + 15 * std::sin(p / 400.0) + (p * 7919 % 13) - 6); };
  struct Case {
    const char* name;
    std::function<float(int)> y;
    double zoomFrom = 0, zoomTo = 0;  // seconds; none when equal
  } cases[] = {
      {"noise", noise},
      {"lone spikes", [](int p) { return p % 97 == 0   ? 45.0f
                                         : p % 89 == 0 ? -5.0f
                                                       : 20.0f; }},
      {"beyond the Y range", [](int p) { return static_cast<float>(20 + 90 * std::sin(p / 150.0)); }},
      {"gaps", [&](int p) { return p % 50 == 0 || (p / 700) % 5 == 3 ? 999.9f : noise(p); }},
      {"zoomed in", noise, 1000, 1400},
  };
  using Columns = std::vector<std::pair<int, int>>;  // per pixel column: top and bottom row, -1 for none
  auto extremes = [&](bool thinned) {
    for (QwtPlotItem* item : chart.Plot()->itemList(QwtPlotItem::Rtti_PlotCurve))
      static_cast<SubsetCurve*>(item)->SetThinned(thinned);
    const QImage image = Picture(chart);
    const QRect canvas =
        chart.Plot()->canvas()->geometry().translated(chart.Plot()->pos()).adjusted(3, 3, -3, -3);
    Columns columns;
    for (int x = canvas.left(); x <= canvas.right(); ++x) {
      int top = -1, bottom = -1;
      for (int y = canvas.top(); y <= canvas.bottom(); ++y) {
        // Any tint of the series' red, however faint: a line thinner than a pixel shows too.
        const QRgb c = image.pixel(x, y);
        if (qRed(c) - (qGreen(c) + qBlue(c)) / 2 < 40) continue;
        if (top < 0) top = y;
        bottom = y;
      }
      columns.emplace_back(top, bottom);
    }
    return columns;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(kPoints, kPoints * 0.25);
    for (int p = 0; p < kPoints; ++p) Put(p, p * 0.25, 999.9f, c.y(p), 999.9f);
    RedrawChart(chart);
    if (c.zoomFrom != c.zoomTo) chart.ZoomIn(QRectF(QPointF(At(c.zoomFrom), -10), QPointF(At(c.zoomTo), 50)));
    const auto thinned = extremes(true), pointByPoint = extremes(false);
    ASSERT_EQ(thinned.size(), pointByPoint.size());
    // Smoothing may move a line's tip by a pixel or two, and the fringe of a steep line into the
    // next column: each drawing's line in a column lies within the other's in that column and its
    // two neighbours, give or take those pixels.
    const int kNear = 3;
    auto within = [&](const Columns& a, const Columns& b, const char* what) {
      for (size_t x = 1; x + 1 < a.size(); ++x) {
        if (a[x].first < 0) continue;
        int top = INT_MAX, bottom = INT_MIN;
        for (size_t n = x - 1; n <= x + 1; ++n) {
          if (b[n].first < 0) continue;
          top = std::min(top, b[n].first);
          bottom = std::max(bottom, b[n].second);
        }
        EXPECT_GE(a[x].first, top - kNear) << what << " column " << x;
        EXPECT_LE(a[x].second, bottom + kNear) << what << " column " << x;
      }
    };
    within(thinned, pointByPoint, "thinned");
    within(pointByPoint, thinned, "point by point");
    int columnsWithLine = 0;
    for (const auto& column : pointByPoint) columnsWithLine += column.first >= 0;
    EXPECT_GT(columnsWithLine, static_cast<int>(thinned.size()) / 4);
  }
}

// A chart with curves shows the legend of its series, also when its curves came after a time with
// none: the set-up empties the Y data, and so does Clear.
TEST_F(ChartTest, TheLegendNamesTheSeriesWheneverTheChartHasCurves) {
  QwtLegend* legend = chart.findChild<QwtLegend*>();
  ASSERT_NE(legend, nullptr);
  auto shown = [&] {
    QCoreApplication::processEvents();  // the layout requests the program's event loop would run
    QStringList labels;
    if (!legend->isVisible() || legend->height() <= 0) return labels;
    for (QwtLegendLabel* label : legend->findChildren<QwtLegendLabel*>())
      if (label->isVisible() && label->width() > 0) labels << label->text().text();
    return labels;
  };
  const QStringList series{"%RH", "Temperature", "td"};

  Configure(100);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the set-up" : "after the Y data were emptied");
    Put(0, 0, 45.0f, 22.0f, 10.0f);
    RedrawChart(chart);
    EXPECT_EQ(shown(), series);
    Put(1, 2, 46.0f, 22.5f, 10.5f);
    RedrawChart(chart);
    EXPECT_EQ(shown(), series);
    // The legend takes its own room below the graph area.
    EXPECT_GE(legend->geometry().top(), chart.Plot()->canvas()->geometry().bottom());

    // As Clear does: the Y data emptied and the time window starting anew, which lays the chart
    // out again while it has no curves.
    for (int s = 0; s < 3; ++s) chart.SetYData(s, -1, 0);
    chart.SetManualMinX(At(100));
    chart.SetManualMaxX(At(400));
    RedrawChart(chart);
    EXPECT_TRUE(shown().isEmpty());
  }
}

TEST_F(ChartTest, DamagedCountsAndRangesNeitherCrashNorTakeMemory) {
  using kv527::chartstate::ChartState;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(ChartState&)> damage;
  } cases[] = {
      {"huge counts",
       [](ChartState& s) {
         s.setSubsets(INT_MAX);
         s.setPoints(INT_MAX);
       }},
      {"negative counts",
       [](ChartState& s) {
         s.setSubsets(-3);
         s.setPoints(-1);
       }},
      {"more data than points", [](ChartState& s) { s.YData().assign(100000, 1.0f); }},
      {"X data shorter than Y", [](ChartState& s) { s.XDataII().resize(7); }},
      {"no ranges",
       [nan](ChartState& s) {
         s.setManualMinX(nan);
         s.setManualMaxY(0, nan);
       }},
      {"empty ranges",
       [](ChartState& s) {
         s.setManualMaxX(s.ManualMinX());
         s.setManualMinY(0, 5);
         s.setManualMaxY(0, 5);
       }},
      {"zoom without a range",
       [nan](ChartState& s) {
         s.setZoomMode(1);
         s.setZoomMinX(nan);
         s.setZoomMaxY(0, INFINITY);
       }},
      {"annotations without colours", [](ChartState& s) { s.VertLineAnnotation().assign(50000, 45366.5); }},
      {"absurd sizes",
       [](ChartState& s) {
         s.setFloat(KV527_ATTR(FontSizeGlobalCntl), 0, 1e30f);
         s.setLineAnnotationTextSize(INT_MIN);
         s.setImageAdjustRight(INT_MAX);
       }},
  };
  for (const Case& c : cases) {
    Configure(50);
    for (int p = 0; p < 50; ++p) Put(p, 2.0 * p, 40, 20, 0);
    c.damage(chart.State());
    RedrawChart(chart);
    EXPECT_FALSE(Picture(chart).isNull()) << c.name;
    chart.SetYData(2, 10, 1.0f);  // writing into a damaged chart is refused or lands in place
  }
  // A chart asking for more values than any data set could hold gets none.
  chart.SetSubsets(1 << 20);
  chart.SetPoints(1 << 20);
  chart.SetYData(0, -1, 0);
  EXPECT_FALSE(chart.SetYData(5, 5, 1.0f));
  EXPECT_TRUE(chart.State().YData().empty());
}

// ---- Zoom, click, cursor prompt ------------------------------------------------------------------------

namespace {
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
void Drag(PESGraph& chart, QPoint from, QPoint to) {
  QWidget* canvas = chart.Plot()->canvas();
  from = canvas->mapFrom(&chart, from);
  to = canvas->mapFrom(&chart, to);
  Mouse(canvas, QEvent::MouseButtonPress, from, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseMove, to, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
QwtInterval Shown(PESGraph& chart, int axis) { return chart.Plot()->axisInterval(axis).normalized(); }
}  // namespace

TEST_F(ChartTest, DraggingZoomsAsTheChartAllowsAndUndoShowsTheWholeChartAgain) {
  struct Case {
    int allow;
    bool zoomsX, zoomsY;
  } cases[] = {{sgHorzPlusVertZooming, true, true},
               {sgHorzZooming, true, false},
               {sgVertZooming, false, true},
               {sgNoZooming, false, false}};
  for (const Case& c : cases) {
    Configure(100);
    for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
    chart.State().setAllowZooming(c.allow);
    RedrawChart(chart);
    const QwtInterval x0 = Shown(chart, QwtPlot::xBottom), y0 = Shown(chart, QwtPlot::yLeft);
    QSignalSpy zoomed(&chart, &PESGraph::OnZoomIn);
    QSignalSpy clicked(&chart, &PESGraph::OnClick);

    Drag(chart, PixelOf(chart, At(50), 30), PixelOf(chart, At(100), 10));
    EXPECT_EQ(zoomed.count(), c.allow == sgNoZooming ? 0 : 1) << c.allow;
    const QwtInterval x1 = Shown(chart, QwtPlot::xBottom), y1 = Shown(chart, QwtPlot::yLeft);
    EXPECT_EQ(x1.width() < x0.width() / 2, c.zoomsX) << c.allow;
    EXPECT_EQ(y1.width() < y0.width() / 2, c.zoomsY) << c.allow;
    if (c.zoomsX) {
      EXPECT_NEAR(chart.ChartX(x1.minValue()), At(50), 1.0 / 86400);
    }
    if (c.zoomsY) {
      EXPECT_NEAR(y1.maxValue(), 30, 0.5);
    }

    // The sampling's redraws keep the zoom. One undo shows the whole chart again, however deep the
    // zoom went: the main window's Undo Zoom is disabled after one click, so a zoom left over
    // would stay for good.
    Drag(chart, PixelOf(chart, At(60), 25), PixelOf(chart, At(70), 15));
    const QwtInterval x2 = Shown(chart, QwtPlot::xBottom);
    RedrawChart(chart);
    EXPECT_EQ(Shown(chart, QwtPlot::xBottom), x2) << c.allow;
    chart.PEactions(sgUndoZoom);
    EXPECT_EQ(Shown(chart, QwtPlot::xBottom), x0) << c.allow;
    EXPECT_EQ(Shown(chart, QwtPlot::yLeft), y0) << c.allow;
    EXPECT_FALSE(chart.Zoomed());
    // Without zooming a drag is only a click.
    EXPECT_EQ(clicked.count(), c.allow == sgNoZooming ? 2 : 0);
  }
}

TEST_F(ChartTest, WhileZoomedTheScrollBarsMoveTheViewOverTheWholeChart) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
  auto* horz = Child<QScrollBar>(&chart, "HorzZoomScroll");
  auto* vert = Child<QScrollBar>(&chart, "VertZoomScroll");
  RedrawChart(chart);
  EXPECT_FALSE(horz->isVisible());
  EXPECT_FALSE(vert->isVisible());

  chart.ZoomIn(QRectF(QPointF(At(50), 0), QPointF(At(100), 20)));
  ASSERT_TRUE(horz->isVisible());
  ASSERT_TRUE(vert->isVisible());
  const QwtInterval x = Shown(chart, QwtPlot::xBottom), y = Shown(chart, QwtPlot::yLeft);
  horz->setValue(horz->maximum());
  const QwtInterval moved = Shown(chart, QwtPlot::xBottom);
  EXPECT_NEAR(moved.width(), x.width(), 1.0);
  EXPECT_NEAR(chart.ChartX(moved.maxValue()), At(200), 1.0 / 86400);
  vert->setValue(vert->minimum());  // the top of the scale
  EXPECT_NEAR(Shown(chart, QwtPlot::yLeft).maxValue(), 50, 0.5);
  EXPECT_NEAR(Shown(chart, QwtPlot::yLeft).width(), y.width(), 0.01);

  // The scrolled view is the zoom that Undo Zoom takes back.
  chart.PEactions(sgUndoZoom);
  EXPECT_FALSE(horz->isVisible());
  chart.State().setScrollingHorzZoom(0);
  chart.ZoomIn(QRectF(QPointF(At(50), 0), QPointF(At(100), 20)));
  EXPECT_FALSE(horz->isVisible());
  EXPECT_TRUE(vert->isVisible());
}

TEST_F(ChartTest, AClickWithoutDraggingIsAClickAndNoZoom) {
  Configure(10);
  QSignalSpy zoomed(&chart, &PESGraph::OnZoomIn);
  QSignalSpy clicked(&chart, &PESGraph::OnClick);
  const QPoint p = PixelOf(chart, At(100), 20);
  Drag(chart, p, p + QPoint(2, 1));
  EXPECT_EQ(clicked.count(), 1);
  EXPECT_EQ(zoomed.count(), 0);
  EXPECT_FALSE(chart.Zoomed());
}

TEST_F(ChartTest, TheCursorPromptShowsTheValuesUnderTheMouse) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40.25f, 20, 0);
  chart.State().at<int32_t>(KV527_ATTR(DataPrecision)) = sgTwoDecimals;
  const QPointF mouse(chart.PlotX(At(61.5)), 41.0);

  chart.State().setCursorPromptTracking(0);
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), QString());

  chart.State().setCursorPromptTracking(1);
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), FormatShortDate(At(61.5)) + " " + FormatLongTime(At(61.5)) + "  " +
                                           FloatToStrF(41.0, ffFixed, 15, 2));
  // With the mouse in control, the nearest point of a series: %RH's at 62 s.
  chart.State().at<int32_t>(KV527_ATTR(MouseCursorControl)) = 1;
  RedrawChart(chart);
  EXPECT_EQ(chart.CursorPrompt(mouse), "%RH: " + FloatToStrF(40.25, ffFixed, 15, 2) + "  " +
                                           FormatShortDate(At(62)) + " " + FormatLongTime(At(62)));
}

// ---- Dialogs -----------------------------------------------------------------------------------------

TEST_F(ChartTest, CustomizationOkTakesTheEditsAndCancelLeavesTheChart) {
  Configure(10);
  QSignalSpy closed(&chart, &PESGraph::OnCustomizeDlg);

  bool hasSubsetsPage = true, hasAxisPage = true;
  // Title, plotting method and quick style edited, then the dialog ended with `button`.
  auto editThenClick = [&](const char* button) {
    WhenModalOpens([&, button](QWidget* w) {
      hasSubsetsPage = Child<QWidget>(w, "SubsetsPage") != nullptr;
      hasAxisPage = Child<QWidget>(w, "AxisPage") != nullptr;
      Child<QLineEdit>(w, "edtMainTitle")->setText(QStringLiteral("Cellar"));
      Child<QComboBox>(w, "cmbPlottingMethod")->setCurrentIndex(0);
      Child<QComboBox>(w, "cmbQuickStyle")->setCurrentIndex(sgDarkLine);
      Child<QPushButton>(w, button)->click();
    });
  };
  editThenClick("BitBtnCancel");
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.GetDialogResult(), 0);
  EXPECT_EQ(chart.MainTitle(), QString());
  EXPECT_EQ(chart.State().PlottingMethod(0), sgSpline);
  EXPECT_EQ(closed.count(), 1);

  editThenClick("BitBtnOK");
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.GetDialogResult(), 1);
  EXPECT_EQ(chart.MainTitle(), QStringLiteral("Cellar"));
  EXPECT_EQ(chart.State().PlottingMethod(0), sgLine);
  EXPECT_EQ(chart.State().QuickStyle(), sgDarkLine);
  EXPECT_EQ(static_cast<uint32_t>(chart.State().at<int32_t>(KV527_ATTR(GraphBackColor))),
            PEargb(255, 0, 0, 0));
  EXPECT_EQ(closed.count(), 2);
  // The set-up switched the series and axis pages off.
  EXPECT_FALSE(hasSubsetsPage);
  EXPECT_FALSE(hasAxisPage);
}

TEST_F(ChartTest, TheSeriesAndAxisPagesEditTheChartWhereItAllowsThem) {
  Configure(10);
  chart.State().setAllowSubsetsPage(1);
  chart.State().setAllowAxisPage(1);
  WhenModalOpens([](QWidget* w) {
    auto* dialog = static_cast<TCustomizeDialog*>(w);
    ASSERT_EQ(dialog->edtSubsetLabel.size(), 3u);
    dialog->edtSubsetLabel[1]->setText(QStringLiteral("T"));
    dialog->cmbSubsetLineType[1]->setCurrentIndex(ltDash);
    dialog->edtMinY->setValue(0);
    dialog->edtMaxY->setValue(100);
    dialog->BitBtnOK->click();
  });
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.SubsetLabel(1), QStringLiteral("T"));
  EXPECT_EQ(chart.State().SubsetLineTypes()[1], static_cast<uint32_t>(ltDash));
  EXPECT_EQ(chart.State().SubsetColors()[1], PEargb(255, 255, 0, 0));
  EXPECT_EQ(chart.ManualMinY(), 0.0);
  EXPECT_EQ(chart.ManualMaxY(), 100.0);
}

TEST_F(ChartTest, PrintingToAPdfFileGivesOnePageWithTheChart) {
  Configure(100);
  for (int p = 0; p < 100; ++p) Put(p, 2.0 * p, 40, 20, 0);
  RedrawChart(chart);
  // The print dialog set to a PDF file, then ended with `button`.
  auto printToFile = [this](const QString& pdf, const char* button) {
    WhenModalOpens([pdf, button](QWidget* w) {
      auto* dialog = static_cast<TChartPrintDialog*>(w);
      dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
      dialog->edtFileName->setText(pdf);
      Child<QPushButton>(w, button)->click();
    });
    chart.PEactions(sgPrintDialog);
  };
  const QString pdf = folder.Path(QStringLiteral("chart.pdf"));
  printToFile(pdf, "BitBtnOK");

  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>>") +
                bytes.count("/Type /Page "),
            1);
  // The page carries the chart's texts (fonts are embedded as subsets, so look for the drawing's
  // size instead: a blank page is a few hundred bytes).
  EXPECT_GT(bytes.size(), 10000);

  // The next print offers that file, and replaces it only when the user says so: "No" goes back
  // to the dialog (whose Cancel then prints nothing), "Yes" prints.
  file.close();
  WriteBytes(pdf, "kept");
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    QString offered, question;
    WhenModalOpens([&, answer](QWidget* w) {
      auto* dialog = static_cast<TChartPrintDialog*>(w);
      offered = dialog->edtFileName->text();
      dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
      WhenModalOpens([&, answer](QWidget* box) {
        question = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->button(answer)->click();
      });
      dialog->BitBtnOK->click();
      if (dialog->isVisible()) dialog->BitBtnCancel->click();
    });
    chart.PEactions(sgPrintDialog);
    EXPECT_EQ(offered, pdf);
    EXPECT_EQ(question, QStringLiteral("chart.pdf already exists.\nDo you want to replace it?"));
    EXPECT_EQ(ReadBytes(pdf).startsWith("%PDF"), answer == QMessageBox::Yes);
  }

  // Cancel prints nothing.
  QFile::remove(pdf);
  printToFile(pdf, "BitBtnCancel");
  EXPECT_FALSE(QFile::exists(pdf));

  // A file that cannot be written is an error, not a print that seems to have worked.
  const QString nowhere = folder.Path(QStringLiteral("no/such/folder/chart.pdf"));
  RecordedBoxes boxes;
  Guarded([&] { printToFile(nowhere, "BitBtnOK"); });
  EXPECT_EQ(boxes.Errors, QStringList{"Cannot print to " + nowhere + "."});
}

// Browse chooses the file as every print to a file does: a name typed without an extension under
// the type "PDF files" is a .pdf file.
TEST_F(ChartTest, BrowseGivesATypedNameThePdfExtension) {
  Configure(10);
  RedrawChart(chart);
  QString type, chosen;
  WhenModalOpens([&](QWidget* w) {
    auto* dialog = static_cast<TChartPrintDialog*>(w);
    dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
    // The dialog starts where the name in the print dialog is.
    dialog->edtFileName->setText(folder.Path(QStringLiteral("other.pdf")));
    WhenModalOpens([&](QWidget* next) {
      auto* files = qobject_cast<QFileDialog*>(next);
      ASSERT_NE(files, nullptr);
      WaitUntilListed(*files);
      type = files->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("cg"));
      QMetaObject::invokeMethod(files, "accept");
    });
    dialog->btnBrowse->click();
    chosen = dialog->edtFileName->text();
    dialog->BitBtnOK->click();
  });
  chart.PEactions(sgPrintDialog);
  EXPECT_EQ(type, QStringLiteral("PDF files (*.pdf)"));
  EXPECT_EQ(chosen, folder.Path(QStringLiteral("cg.pdf")));
  EXPECT_TRUE(ReadBytes(folder.Path(QStringLiteral("cg.pdf"))).startsWith("%PDF"));
  EXPECT_FALSE(QFileInfo::exists(folder.Path(QStringLiteral("cg"))));
}

namespace {
// The share of the `width` pixels from `left` in row `y` of `image` that are of the kind `is`.
double RowShare(const QImage& image, int y, int left, int width,
                const std::function<bool(const QColor&)>& is) {
  int hits = 0;
  for (int x = left; x < left + width; ++x)
    if (is(image.pixelColor(x, y))) ++hits;
  return static_cast<double>(hits) / width;
}
// Rows of `image` in the `width` columns from `left` where at least `share` of the pixels are of
// the kind `is`, grouped into runs of adjacent rows: horizontal lines and how thick each is.
std::vector<int> LineThicknesses(const QImage& image, int left, int width, double share,
                                 const std::function<bool(const QColor&)>& is) {
  std::vector<int> runs;
  int run = 0;
  for (int y = 0; y < image.height(); ++y) {
    if (RowShare(image, y, left, width, is) >= share) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  return runs;
}
int ThickRuns(const std::vector<int>& runs) {
  return static_cast<int>(
      std::count_if(runs.begin(), runs.end(), [](int thickness) { return thickness >= 2; }));
}
}  // namespace

TEST_F(ChartTest, ThePrintedGridAndAxisLinesScaleWithThePage) {
  Configure(10);
  RedrawChart(chart);
  // A page at 300 dots per inch, three times the screen's: the grid must not shrink to hairlines.
  QImage page(3300, 2550, QImage::Format_RGB32);
  page.fill(Qt::white);
  page.setDotsPerMeterX(11811);
  page.setDotsPerMeterY(11811);
  {
    QPainter painter(&page);
    DrawChartOnPage(chart, painter, page.rect());
  }
  // Of the grey runs (the grid's lines, and the smoothed edges of texts), the grid's four inner
  // lines are each as thick as a screen pixel on this page; so is the black line of the X axis.
  const int strip = page.width() / 2 - 30;
  auto gridGrey = [](const QColor& c) {
    return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() > 170 &&
           c.red() < 195;
  };
  EXPECT_GE(ThickRuns(LineThicknesses(page, strip, 60, 0.25, gridGrey)), 4);
  auto black = [](const QColor& c) { return qGray(c.rgb()) < 40; };
  EXPECT_GE(ThickRuns(LineThicknesses(page, strip, 60, 0.9, black)), 1);

  // The X axis is the graph's lower edge: no frame line runs just above it, doubling it.
  int axis = 0;
  while (axis < page.height() && RowShare(page, axis, strip, 60, black) < 0.9) ++axis;
  ASSERT_LT(axis, page.height());
  for (int y = axis - 10; y < axis; ++y)
    EXPECT_LT(RowShare(page, y, strip, 60, [](const QColor& c) { return qGray(c.rgb()) < 230; }), 0.5) << y;
}

TEST_F(ChartTest, TheGraphAreaSpansTheAxesRangesWithTheLabelsClearOfTheBorder) {
  Configure(10);
  RedrawChart(chart);
  // The graph area ends where the axes end: no strip of it lies beyond the scales.
  const QRect area =
      chart.Plot()->canvas()->contentsRect().translated(chart.Plot()->canvas()->mapTo(&chart, QPoint(0, 0)));
  const QPoint topLeft = PixelOf(chart, kT0, 50), bottomRight = PixelOf(chart, At(200), -10);
  EXPECT_LE((topLeft - area.topLeft()).manhattanLength(), 1);
  EXPECT_LE((bottomRight - area.bottomRight()).manhattanLength(), 2);

  // At the graph window's size the last time label reaches furthest right: nothing of it (nor
  // anything else dark) in the few pixels inside the border.
  chart.resize(855, 531);
  Configure(10, 300);
  RedrawChart(chart);
  const QImage image = Picture(chart);
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = image.width() - 6; x < image.width() - 1; ++x)
      if (qGray(image.pixel(x, y)) < 160) ++dark;
  EXPECT_EQ(dark, 0);
}

// A chart's title keeps its laid-out text from paint to paint: it must show as Qwt draws the same
// rich text, whatever the text, font, alignment and width, also after any of them changed.
TEST_F(ChartTest, AStoredTitleLooksAsQwtsRichTextWouldAfterEveryChange) {
  auto picture = [](const QwtText& text, const QFont& font, int width) {
    QImage image(width, 90, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::darkBlue);
    text.draw(&painter, QRectF(3, 4, width - 6, 80));
    return image;
  };
  const QString two = QStringLiteral(
      "<span style=\"font-size:21px; font-weight:700\">Real-Time&nbsp;Graph</span><br>"
      "<span style=\"font-size:15px; font-style:italic\">second&nbsp;line</span>");
  QFont small = chart.font(), large = chart.font();
  small.setPixelSize(11);
  large.setPixelSize(17);
  struct Case {
    QString text;
    int flags;
    QFont font;
    int width;
  } cases[] = {
      {two, Qt::AlignCenter, small, 400},
      {two, Qt::AlignCenter, small, 260},  // narrower
      {QStringLiteral("<b>Title</b>"), Qt::AlignCenter, small, 260},
      {QStringLiteral("<b>Title</b>"), Qt::AlignLeft | Qt::AlignTop, large, 260},
      {QStringLiteral("<b>Title</b> that wraps at the width"), Qt::AlignCenter | Qt::TextWordWrap, large,
       120},
      {two, Qt::AlignCenter, small, 400},  // back to the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.width));
    QwtText stored(c.text, StoredRichTextFormat()), qwt(c.text, QwtText::RichText);
    stored.setRenderFlags(c.flags);
    qwt.setRenderFlags(c.flags);
    const QImage want = picture(qwt, c.font, c.width);
    EXPECT_EQ(picture(stored, c.font, c.width), want);
    // Drawn again from what it kept.
    EXPECT_EQ(picture(stored, c.font, c.width), want);
  }
}

// Tick labels, axis titles and legend entries keep their laid-out lines from paint to paint: they
// must show as Qwt draws the same plain text, placed as a scale places its labels, also after the
// text, font, colour, alignment or room changed.
TEST_F(ChartTest, AStoredLabelLooksAsQwtsPlainTextWouldAfterEveryChange) {
  QFont small = chart.font(), large = chart.font(), bold = chart.font();
  small.setPixelSize(11);
  large.setPixelSize(17);
  bold.setPixelSize(11);
  bold.setBold(true);
  const QString time = QStringLiteral("08:00:10\n06.05.2024"), later = QStringLiteral("08:00:20\n06.05.2024");
  struct Case {
    QString text;
    int flags;
    QFont font;
    QColor color;
    QSizeF room;
    QPointF at;  // a scale moves each label there, seldom to a whole pixel
  } cases[] = {
      {time, 0, small, Qt::black, {70, 30}, {10.5, 5.25}},
      {later, 0, small, Qt::black, {70, 30}, {30.25, 5.25}},  // the window moved on
      {time, 0, bold, Qt::black, {70, 30}, {10.5, 5.25}},     // a bold font, the same room
      {time, 0, large, Qt::black, {70, 30}, {10.5, 5.25}},    // a larger font
      {time, 0, bold, Qt::darkRed, {90, 40}, {10.5, 5.25}},
      {time, Qt::AlignCenter, small, Qt::darkRed, {90, 40}, {3, 7.5}},
      {time, Qt::AlignRight | Qt::AlignBottom, small, Qt::black, {90, 40}, {3, 7.5}},
      {time, Qt::AlignCenter, small, Qt::black, {90, 4}, {3, 7.5}},  // room for one line only
      {QStringLiteral("-12.5"), Qt::AlignRight | Qt::AlignVCenter, small, Qt::black, {40, 16}, {0.5, 0.5}},
      {QStringLiteral("Temperature and humidity"),
       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
       bold,
       Qt::blue,
       {200, 40},
       {2, 2}},
      {QStringLiteral("Temperature and humidity"),
       Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
       bold,
       Qt::blue,
       {70, 40},
       {2, 2}},                                             // narrower: wrapped
      {time, 0, small, Qt::black, {70, 30}, {10.5, 5.25}},  // back to the first
  };
  auto picture = [](const QwtText& text, const Case& c) {
    QImage image(220, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(c.font);
    painter.setPen(c.color);
    painter.translate(c.at);
    text.draw(&painter, QRectF(QPointF(0, 0), c.room));
    return image;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.flags) + " " + std::to_string(c.room.width()));
    QwtText stored(c.text, StoredPlainTextFormat()), qwt(c.text, QwtText::PlainText);
    stored.setRenderFlags(c.flags);
    qwt.setRenderFlags(c.flags);
    // As a scale's labels are.
    stored.setLayoutAttribute(QwtText::MinimumLayout);
    qwt.setLayoutAttribute(QwtText::MinimumLayout);
    const QImage want = picture(qwt, c);
    EXPECT_EQ(picture(stored, c), want);
    EXPECT_EQ(picture(stored, c), want);
    EXPECT_EQ(stored.textSize(c.font), qwt.textSize(c.font));
  }
}
