// The real-time graph window: its creation, the samples, the moving time window, the roll, Clear,
// closing and re-creating it, and the zoom and customization handlers of graph windows.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QMdiSubWindow>
#include <QPushButton>
#include <cmath>

#include "ChartFixture.h"
#include "GraphCommands.h"
#include "GraphFile.h"
#include "MonitorFixture.h"
#include "UList.h"
#include "USetupScale.h"

namespace {
constexpr double kSecond = 1.0 / 86400.0;

class RealTimeGraphTest : public MonitorTest {
 protected:
  TfrmGraph* Graph() const { return records.OpenWindows.RealTimeGraph; }
  PESGraph& Chart() const { return *Graph()->PESGraph1; }
  void Sample(TDateTime t, float rh, float temperature, float td, bool rhBad = false,
              bool temperatureBad = false) {
    Graph()->AddRealTimePoint(t, {rh, rhBad, false}, {temperature, false, temperatureBad},
                              {td, false, false});
  }

  TempProgramFolder folder;
  RecordingGraphHost host;
  GraphCommands graphs{records, clock, mdi, host, &mdi};
};
}  // namespace

TEST_F(RealTimeGraphTest, CreationSetsUpAWindowOfAHundredSamplingPeriodsStartingNow) {
  records.AppSettings.SamplingRate = 2;
  records.AppSettings.MinScale = 5;
  records.AppSettings.MaxScale = 95;
  records.RealTimePlot.PointCount = 17;
  graphs.CreateRealTimeGraph();
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(Graph()->windowTitle(), QStringLiteral("Real-Time Graph"));
  EXPECT_TRUE(host.RealTimeGraphChecked);
  EXPECT_DOUBLE_EQ(records.RealTimePlot.XSpan, 200 * kSecond);
  const TDateTime now = clock.PeekNow();
  EXPECT_NEAR(Chart().ManualMinX(), now, 0.1 * kSecond);
  EXPECT_NEAR(Chart().ManualMaxX() - Chart().ManualMinX(), 200 * kSecond, 1e-9);
  EXPECT_EQ(Chart().ManualMinY(), 5.0);
  EXPECT_EQ(Chart().ManualMaxY(), 95.0);
  EXPECT_EQ(Chart().Points(), 5000);
  EXPECT_EQ(records.RealTimePlot.PointCount, 17);
  EXPECT_EQ(qobject_cast<QMdiSubWindow*>(Graph()->Frame())->mdiArea(), &mdi);
}

TEST_F(RealTimeGraphTest, SamplesGoToTheNextIndexAndMoveTheRightEdgeByTheSpan) {
  records.AppSettings.SamplingRate = 2;
  graphs.CreateRealTimeGraph();
  const TDateTime start = Chart().ManualMinX();
  const TDateTime edge = Chart().ManualMaxX();
  struct Step {
    double at;  // seconds after the start
    double edgeAfter;
  } steps[] = {{0, 200}, {150, 200}, {200, 400}, {399.5, 400}, {650, 600}};
  int index = 0;
  for (const Step& s : steps) {
    Sample(start + s.at * kSecond, 40.0f + index, 20.5f, 9.0f);
    EXPECT_EQ(Chart().YData(0, index), 40.0f + index) << s.at;
    EXPECT_EQ(Chart().YData(1, index), 20.5f) << s.at;
    EXPECT_EQ(Chart().XDataII(2, index), start + s.at * kSecond) << s.at;
    ++index;
    EXPECT_EQ(records.RealTimePlot.PointCount, index);
    // Once per sample, however far the time ran ahead.
    EXPECT_NEAR(Chart().ManualMaxX(), edge + (s.edgeAfter - 200) * kSecond, 1e-9) << s.at;
    EXPECT_EQ(Chart().ManualMinX(), start);
  }
}

TEST_F(RealTimeGraphTest, BadReadingsUseUpTheirIndexAndShowAsGaps) {
  graphs.CreateRealTimeGraph();
  const TDateTime t = Chart().ManualMinX();
  Sample(t, 40, 20, 9);
  Sample(t + kSecond, 100, 21, 10, /*rhBad=*/true);
  Sample(t + 2 * kSecond, 42, 999.9f, 11, false, /*temperatureBad=*/true);
  EXPECT_EQ(records.RealTimePlot.PointCount, 3);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(Chart().YData(s, 1), 999.9f) << s;
    EXPECT_EQ(Chart().XDataII(s, 1), t + kSecond) << s;
  }
  EXPECT_EQ(Chart().YData(0, 2), 42.0f);
  EXPECT_EQ(Chart().YData(1, 2), 999.9f);
  EXPECT_EQ(Chart().YData(2, 2), 11.0f);
  // Indexes not reached yet hold nothing that could be drawn.
  EXPECT_EQ(Chart().YData(0, 3), 999.9f);
}

TEST_F(RealTimeGraphTest, TheSampleAfterTheFullChartRollsAHundredPointsOut) {
  graphs.CreateRealTimeGraph();
  const TDateTime t0 = Chart().ManualMinX();
  PESGraph& chart = Chart();
  for (int p = 0; p < 4999; ++p) {
    for (int s = 0; s < 3; ++s) {
      chart.SetXDataII(s, p, t0 + p * kSecond);
      chart.SetYData(s, p, static_cast<float>(p % 50));
    }
  }
  records.RealTimePlot.PointCount = 4999;
  const TDateTime t = t0 + 4999 * kSecond;
  Sample(t, 33, 22, 11);
  EXPECT_EQ(records.RealTimePlot.PointCount, 4900);
  EXPECT_EQ(chart.XDataII(0, 0), t0 + 100 * kSecond);
  EXPECT_EQ(chart.YData(1, 4898), static_cast<float>(4998 % 50));
  EXPECT_EQ(chart.YData(0, 4899), 33.0f);
  EXPECT_EQ(chart.YData(2, 4899), 11.0f);
  EXPECT_EQ(chart.XDataII(1, 4899), t);
  EXPECT_EQ(chart.ManualMinX(), t0 + 100 * kSecond);
  // The places the roll freed are not drawn.
  for (int p = 4900; p < 5000; ++p) EXPECT_EQ(chart.YData(0, p), 999.9f) << p;
}

// A sample only adds its point to what the chart shows. At every stage the picture must be the one
// the whole chart made again from its state gives: sparse points (drawn as a spline), gaps of bad
// readings, the time window moved on, dense points, and the roll.
TEST_F(RealTimeGraphTest, APictureDrawnSampleBySampleIsTheChartMadeWhole) {
  records.AppSettings.SamplingRate = 1;
  graphs.CreateRealTimeGraph();
  Graph()->resize(TfrmGraph::kClientSize);
  const TDateTime t0 = Chart().ManualMinX();
  int sample = 0;
  for (int stage : {3, 40, 150, 420, 5080}) {
    for (; sample < stage; ++sample) {
      const float wave = static_cast<float>(25 + 20 * std::sin(sample / 30.0) + (sample * 7919 % 13) / 4.0);
      Sample(t0 + sample * kSecond, wave, wave / 2, wave / 3, /*rhBad=*/sample % 37 == 5,
             /*temperatureBad=*/sample % 23 == 7);
    }
    SCOPED_TRACE(stage);
    const QImage sampleBySample = Picture(Chart());
    RedrawChart(Chart());
    EXPECT_EQ(sampleBySample, Picture(Chart()));
  }
  EXPECT_LT(records.RealTimePlot.PointCount, 5000);
}

TEST_F(RealTimeGraphTest, AGraphMadeAgainWhileTheIndexRanOnKeepsItsOwnTimeWindowThroughARoll) {
  // The index carried over from the closed graph lands the new graph's samples high up; below
  // them the new chart holds no sample of its own: nothing written (0.0), or the template's
  // old times.
  struct Case {
    const char* name;
    int ownFrom;  // the first index sampled by this chart; 4999: none before the roll
    double staleX;
  } cases[] = {{"nothing below", 4999, 0.0}, {"template times below", 3000, -1.0}};
  for (const Case& c : cases) {
    if (Graph()) delete Graph()->Frame();
    records.RealTimePlot.PointCount = 4999;
    graphs.CreateRealTimeGraph();
    PESGraph& chart = Chart();
    const TDateTime start = chart.ManualMinX();
    for (int p = 0; p < 4999; ++p) {
      const bool own = p >= c.ownFrom;
      for (int s = 0; s < 3; ++s) {
        chart.SetXDataII(s, p, own ? start + (5 + p - c.ownFrom) * kSecond : start + c.staleX);
        if (own) chart.SetYData(s, p, 40);
      }
    }
    const TDateTime t = start + 2000 * kSecond;
    Sample(t, 33, 22, 11);
    EXPECT_EQ(records.RealTimePlot.PointCount, 4900) << c.name;
    // The oldest sample of its own, or the start of its window when it kept none.
    EXPECT_EQ(chart.ManualMinX(), c.ownFrom < 4999 ? start + 5 * kSecond : start) << c.name;
    EXPECT_EQ(chart.XDataII(0, 4899), t) << c.name;
  }
}

TEST_F(RealTimeGraphTest, ClearRestartsTheIndexEmptiesTheYDataAndStartsTheWindowNow) {
  records.AppSettings.SamplingRate = 2;
  graphs.CreateRealTimeGraph();
  const TDateTime t0 = Chart().ManualMinX();
  Sample(t0, 40, 20, 9);
  Sample(t0 + kSecond, 41, 20, 9);
  clock.Advance(60000);
  graphs.ClearRealTimeGraph();
  EXPECT_EQ(records.RealTimePlot.PointCount, 0);
  EXPECT_EQ(Chart().YData(0, 0), 999.9f);
  EXPECT_EQ(Chart().YData(2, 1), 999.9f);
  EXPECT_EQ(Chart().XDataII(0, 1), t0 + kSecond);  // X data stay
  EXPECT_NEAR(Chart().ManualMinX(), clock.PeekNow(), 0.1 * kSecond);
  EXPECT_NEAR(Chart().ManualMaxX() - Chart().ManualMinX(), 200 * kSecond, 1e-9);

  // The first sample after Clear lands at index 0.
  Sample(clock.PeekNow(), 50, 25, 12);
  EXPECT_EQ(Chart().YData(0, 0), 50.0f);
  EXPECT_EQ(records.RealTimePlot.PointCount, 1);

  Graph()->Frame()->close();
  ASSERT_EQ(Graph(), nullptr);
  records.RealTimePlot.PointCount = 9;
  graphs.ClearRealTimeGraph();
  EXPECT_EQ(records.RealTimePlot.PointCount, 0);
}

TEST_F(RealTimeGraphTest, ClosingForgetsTheWindowAndViewRealTimeGraphMakesANewOneOrRestoresIt) {
  records.AppSettings.SamplingRate = 2;
  graphs.CreateRealTimeGraph();
  QPointer<TfrmGraph> first = Graph();
  records.RealTimePlot.PointCount = 12;

  first->Frame()->showMinimized();
  graphs.RestoreRealTimeGraph();  // Pause does this
  EXPECT_FALSE(first->Frame()->isMinimized());
  first->Frame()->showMinimized();
  graphs.RealTimeGraph1Click();
  EXPECT_EQ(Graph(), first);
  EXPECT_FALSE(first->Frame()->isMinimized());

  first->Frame()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(Graph(), nullptr);
  EXPECT_EQ(records.RealTimePlot.PointCount, 12);
  host.RealTimeGraphChecked = false;
  EXPECT_NO_THROW(graphs.RestoreRealTimeGraph());
  EXPECT_NO_THROW(graphs.RelabelRealTimeGraph(QStringLiteral("F")));

  records.AppSettings.SamplingRate = 5;
  graphs.RealTimeGraph1Click();
  ASSERT_NE(Graph(), nullptr);
  EXPECT_TRUE(host.RealTimeGraphChecked);
  EXPECT_DOUBLE_EQ(records.RealTimePlot.XSpan, 500 * kSecond);
  EXPECT_EQ(records.RealTimePlot.PointCount, 12);

  graphs.RelabelRealTimeGraph(QStringLiteral("F"));
  EXPECT_EQ(Chart().YAxisLabel(), QStringLiteral("F"));

  // Another graph window closing leaves the real-time graph's entry alone.
  auto* other = new TfrmGraph(records, host);
  other->ShowInMdiArea(mdi);
  other->Frame()->close();
  EXPECT_NE(Graph(), nullptr);
}

TEST_F(RealTimeGraphTest, StartUpPlacesTheGraphBesideThePanelAndFocusesIt) {
  graphs.CreateRealTimeGraphAtStartUp(189);
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(Graph()->Frame()->geometry(), QRect(189, 0, 700, 400));
  EXPECT_EQ(graphs.RealTimeGraphSize(), QSize(700, 400));
  auto* list = new TfrmList(records.OpenWindows);
  list->ShowInMdiArea(mdi);
  graphs.FocusRealTimeGraph();
  EXPECT_EQ(mdi.currentSubWindow(), Graph()->Frame());
}

TEST_F(RealTimeGraphTest, StartUpGoesOnWhenTheTemplateCannotBeWritten) {
  QFile blocker(folder.Path(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  SetProgramFolderForTesting(blocker.fileName());
  graphs.CreateRealTimeGraphAtStartUp(189);
  ASSERT_EQ(boxes.Errors.size(), 1);
  EXPECT_TRUE(boxes.Errors[0].startsWith(QStringLiteral("Cannot create ")));
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(Graph()->Frame()->geometry(), QRect(189, 0, 700, 400));
  // Shown all the same, set up as far as it got, and the one the user works in.
  EXPECT_TRUE(Graph()->Frame()->isVisible());
  EXPECT_EQ(Chart().SubsetLabel(0), QStringLiteral("%RH"));
  EXPECT_EQ(mdi.currentSubWindow(), Graph()->Frame());
}

TEST_F(RealTimeGraphTest, ZoomEnablesUndoZoomAndCustomizationStoresTheTemplateOnlyOnOk) {
  graphs.CreateRealTimeGraph();
  Graph()->PESGraph1ZoomIn();
  EXPECT_TRUE(host.UndoZoomEnabled);

  // A graph window opened from a file counts as well.
  auto* fileGraph = new TfrmGraph(records, host);
  fileGraph->ShowInMdiArea(mdi);
  PESGraph& chart = *fileGraph->PESGraph1;
  QFile::remove(TemplateFile());
  chart.State().setXAxisScaleControl(sgLinear);
  WhenModalOpens([](QWidget* w) { Child<QPushButton>(w, "BitBtnCancel")->click(); });
  chart.PEactions(sgCustomize);
  EXPECT_EQ(chart.State().XAxisScaleControl(), sgAuto);
  EXPECT_FALSE(QFile::exists(TemplateFile()));

  WhenModalOpens([](QWidget* w) {
    Child<QComboBox>(w, "cmbGridStyle")->setCurrentIndex(sgThick);
    Child<QPushButton>(w, "BitBtnOK")->click();
  });
  chart.PEactions(sgCustomize);
  ASSERT_TRUE(QFile::exists(TemplateFile()));
  PESGraph fromTemplate;
  LoadGraphFile(fromTemplate, TemplateFile());
  EXPECT_EQ(fromTemplate.State().GridStyle(), sgThick);
  EXPECT_TRUE(boxes.Errors.empty());
}

TEST_F(RealTimeGraphTest, AGraphWindowFreedWhileItsDialogIsOpenEndsTheCommandQuietly) {
  for (const char* which : {"customize", "print", "range"}) {
    graphs.CreateRealTimeGraph();
    QPointer<TfrmGraph> graph = Graph();
    mdi.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(graph->Frame()));
    WhenModalOpens([graph](QWidget* modal) {
      QPointer<QWidget> dialog(modal);
      delete graph->Frame();
      // The range dialog belongs to the main window and outlives the chart: its OK finds none.
      if (auto* range = qobject_cast<TfrmSetupScale*>(dialog.data())) range->BitBtn1->click();
    });
    if (QByteArray(which) == "customize") graphs.GraphCustomization1Click();
    if (QByteArray(which) == "print") graph->PESGraph1->PEactions(sgPrintDialog);
    if (QByteArray(which) == "range") graphs.Range1Click();
    EXPECT_TRUE(graph.isNull()) << which;
    EXPECT_EQ(Graph(), nullptr) << which;
    EXPECT_TRUE(boxes.Errors.empty()) << which;
  }
}
