// The live views against a simulated meter that follows its keys: MAX/MIN (short and held), REL,
// TT and °C/°F pressed on the panel reach the meter as key frames, and what the meter then sends
// shows on the panel and in the real-time graph's Y-axis title; Run fills the real-time graph, with
// its legend, from the streaming meter, also after Clear.
#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>

#include <QTest>
#include <QToolButton>
#include <cmath>

#include "MainWindowWithMeter.h"
#include "NumberFormat.h"
#include "PESGraph.h"
#include "PanelModel.h"
#include "QtPrinters.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"

namespace {

constexpr int B = kLcdBlank;
constexpr int kMinus = kLcdMinus;

class LiveViewsTest : public MainWindowWithMeter {
 protected:
  // A meter whose reading wanders and whose display follows the keys, four frames a second.
  TfrmMain& StartWithWanderingMeter() {
    kv527sim::SimConfig config;
    config.framePeriodMs = 250;
    config.meter.seed = 7;
    meter_ = &StartMeter(config);
    TfrmMain& main = StartProgram({PathOf(*meter_)});
    EXPECT_TRUE(Records.MeterLink.Connected);
    // The first frames drawn: the panel shows the meter's reading.
    EXPECT_TRUE(RunUntil([&] { return MainShown()[4] != B && SubShown()[3] != B; }, 8000));
    return main;
  }
  kv527sim::SimulatedMeter& Meter() const { return *meter_; }

  // Clicks a key of the panel and waits until the meter heard it.
  void Click(TPanelKey* key, const char* letter) {
    const int heard = Meter().Status().commands[letter];
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return Meter().Status().commands[letter] == heard + 1; }, 3000)) << letter;
  }
  // The MAX/MIN key pressed and released after `heldMs`.
  void PressMaxMin(int heldMs, const char* letter) {
    const int heard = Meter().Status().commands[letter];
    QTest::mousePress(Panel()->btnMMA, Qt::LeftButton);
    if (heldMs > 0) RunFor(heldMs);
    QTest::mouseRelease(Panel()->btnMMA, Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return Meter().Status().commands[letter] == heard + 1; }, 3000)) << letter;
  }

  // The key frames the meter heard, each checked to be 02, the letter, seven zeros, 03.
  std::string KeyLetters() const {
    std::string letters;
    for (const kv527sim::WireRecord& r : Meter().Received()) {
      if (r.what.size() != 1 || std::string("MNEHTC").find(r.what) == std::string::npos) continue;
      kv527sim::Bytes expected(10, 0x00);
      expected[0] = 0x02;
      expected[1] = static_cast<uint8_t>(r.what[0]);
      expected[9] = 0x03;
      EXPECT_EQ(r.bytes, expected) << r.what;
      letters += r.what;
    }
    return letters;
  }

  // The main display read as a number, the fixed point before the last digit; NaN when it shows
  // something that is no number.
  double MainReading() const {
    const std::array<int, 5> d = MainShown();
    if (d[0] != B && d[0] != kMinus) return NAN;
    double v = 0;
    for (int i = 1; i < 5; ++i) {
      if (d[i] < 0 || d[i] == kMinus) return NAN;
      v = v * 10 + (d[i] == B ? 0 : d[i]);
    }
    return (d[0] == kMinus ? -v : v) / 10.0;
  }
  bool MainShowsValueOf(const TLiveChannel& channel) const {
    return std::fabs(MainReading() - channel.Value) < 0.05;
  }
  static bool Shown(const QWidget* indicator) { return !indicator->isHidden(); }

  PESGraph& Chart() const { return *Records.OpenWindows.RealTimeGraph->PESGraph1; }
  QString YAxisTitleShown() const { return Chart().Plot()->axisTitle(QwtPlot::yLeft).text(); }
  // The series the graph's legend names on screen.
  QStringList LegendShown() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList labels;
    const QwtLegend* legend = Chart().findChild<QwtLegend*>();
    if (!legend || !legend->isVisible()) return labels;
    for (const QwtLegendLabel* label : legend->findChildren<QwtLegendLabel*>())
      if (label->isVisible()) labels << label->text().text();
    return labels;
  }

  void ExpectQuietLink() const {
    EXPECT_TRUE(Records.MeterLink.Connected);
    EXPECT_TRUE(RunUntil([&] { return KeptFramesAcknowledged(Meter()); }, 5000));
    EXPECT_TRUE(Boxes.Messages.isEmpty());
    EXPECT_TRUE(Boxes.Errors.isEmpty());
  }

  kv527sim::SimulatedMeter* meter_ = nullptr;
};

TEST_F(LiveViewsTest, MaxMinWalksTheMetersModesAndAHeldPressLeavesThem) {
  StartWithWanderingMeter();
  const TMeterStatus& status = Records.LiveReading.Status;
  EXPECT_FALSE(Shown(Panel()->imgMAX));
  EXPECT_FALSE(Shown(Panel()->imgMIN));

  PressMaxMin(0, "M");
  ASSERT_TRUE(RunUntil([&] { return status.MaxMinMode == 1; }, 3000));
  EXPECT_TRUE(Shown(Panel()->imgMAX));
  EXPECT_FALSE(Shown(Panel()->imgMIN));
  // The meter holds its highest reading: the display never goes below the one at the press.
  const double highest = Records.LiveReading.RH.Value;
  RunFor(1500);
  EXPECT_GE(Records.LiveReading.RH.Value, highest);
  EXPECT_TRUE(MainShowsValueOf(Records.LiveReading.RH));

  PressMaxMin(0, "M");
  ASSERT_TRUE(RunUntil([&] { return status.MaxMinMode == 2; }, 3000));
  EXPECT_FALSE(Shown(Panel()->imgMAX));
  EXPECT_TRUE(Shown(Panel()->imgMIN));

  // MAX and MIN together: both blink, in step.
  PressMaxMin(0, "M");
  ASSERT_TRUE(RunUntil([&] { return status.MaxMinMode == 3; }, 3000));
  EXPECT_TRUE(status.MaxMinBlink);
  ASSERT_TRUE(RunUntil([&] { return Shown(Panel()->imgMAX) && Shown(Panel()->imgMIN); }, 3000));
  ASSERT_TRUE(RunUntil([&] { return !Shown(Panel()->imgMAX) && !Shown(Panel()->imgMIN); }, 3000));

  // Held longer than two seconds: 'N', and the meter leaves MAX/MIN.
  PressMaxMin(2300, "N");
  ASSERT_TRUE(RunUntil([&] { return status.MaxMinMode == 0; }, 3000));
  EXPECT_FALSE(status.MaxMinBlink);
  RunFor(1200);  // the blink timer no longer touches them
  EXPECT_FALSE(Shown(Panel()->imgMAX));
  EXPECT_FALSE(Shown(Panel()->imgMIN));
  EXPECT_EQ(KeyLetters(), "MMMN");
  ExpectQuietLink();
}

TEST_F(LiveViewsTest, RelShowsTheTemperatureFromTheMomentOfThePressAndAgainLeavesIt) {
  StartWithWanderingMeter();
  const TLiveChannel& temperature = Records.LiveReading.Temperature;
  ASSERT_GT(temperature.Value, 15.0);  // the meter starts between 19 and 26 °C
  EXPECT_NE(SubShown()[1], B);         // two digits before the point

  Click(Panel()->btnREL, "E");
  ASSERT_TRUE(RunUntil([&] { return std::fabs(temperature.Value) < 2.0; }, 3000));
  // Below ten degrees the sub display blanks the tens and shows the sign in front.
  ASSERT_TRUE(RunUntil([&] { return SubShown()[1] == B; }, 3000));
  EXPECT_EQ(SubShown()[0], temperature.Value < 0 ? kMinus : B);
  EXPECT_NE(SubShown()[2], B);

  Click(Panel()->btnREL, "E");
  ASSERT_TRUE(RunUntil([&] { return temperature.Value > 15.0 && SubShown()[1] != B; }, 3000));
  EXPECT_EQ(KeyLetters(), "EE");
  ExpectQuietLink();
}

TEST_F(LiveViewsTest, TtPutsTheDewPointOnTheMainDisplayAndBack) {
  StartWithWanderingMeter();
  const TLiveReading& live = Records.LiveReading;
  EXPECT_TRUE(Shown(Panel()->imgRH));
  EXPECT_FALSE(Shown(Panel()->imgtD));
  EXPECT_TRUE(MainShowsValueOf(live.RH));

  Click(Panel()->btnTT, "T");
  ASSERT_TRUE(RunUntil([&] { return live.Status.DewMode; }, 3000));
  EXPECT_FALSE(Shown(Panel()->imgRH));
  EXPECT_TRUE(Shown(Panel()->imgtD));
  EXPECT_TRUE(Shown(Panel()->imgC));
  EXPECT_FALSE(Shown(Panel()->imgF));
  // The digits follow the dew point from its next change on.
  ASSERT_TRUE(RunUntil([&] { return MainShowsValueOf(live.DewPoint); }, 3000));
  EXPECT_LT(live.DewPoint.Value, live.RH.Value - 10);

  Click(Panel()->btnTT, "T");
  ASSERT_TRUE(RunUntil([&] { return !live.Status.DewMode && MainShowsValueOf(live.RH); }, 3000));
  EXPECT_TRUE(Shown(Panel()->imgRH));
  EXPECT_FALSE(Shown(Panel()->imgtD));
  EXPECT_EQ(KeyLetters(), "TT");
  ExpectQuietLink();
}

TEST_F(LiveViewsTest, CelsiusFahrenheitKeySwitchesThePanelTheUnitAndTheGraphsYAxisTitle) {
  StartWithWanderingMeter();
  ASSERT_TRUE(Records.OpenWindows.RealTimeGraph);
  EXPECT_EQ(Records.AppSettings.MainUnit, "C");
  EXPECT_EQ(YAxisTitleShown(), "C");
  EXPECT_TRUE(Shown(Panel()->imgC2));
  EXPECT_FALSE(Shown(Panel()->imgF2));
  const double celsius = Records.LiveReading.Temperature.Value;

  Click(Panel()->btnCF, "C");
  ASSERT_TRUE(RunUntil([&] { return Records.AppSettings.MainUnit == "F"; }, 3000));
  EXPECT_EQ(Chart().YAxisLabel(), "F");
  EXPECT_EQ(YAxisTitleShown(), "F");
  EXPECT_FALSE(Shown(Panel()->imgC2));
  EXPECT_TRUE(Shown(Panel()->imgF2));
  ASSERT_TRUE(RunUntil(
      [&] { return std::fabs(Records.LiveReading.Temperature.Value - (celsius * 1.8 + 32)) < 2; }, 3000));

  Click(Panel()->btnCF, "C");
  ASSERT_TRUE(RunUntil([&] { return Records.AppSettings.MainUnit == "C"; }, 3000));
  EXPECT_EQ(YAxisTitleShown(), "C");
  EXPECT_TRUE(Shown(Panel()->imgC2));
  EXPECT_FALSE(Shown(Panel()->imgF2));
  EXPECT_EQ(KeyLetters(), "CC");
  ExpectQuietLink();
}

TEST_F(LiveViewsTest, RunFillsTheRealTimeGraphFromTheMeterWithItsLegendAlsoAfterClear) {
  kv527sim::SimConfig config;
  config.framePeriodMs = 250;
  config.meter.script = {
      {0x40, 0x00, 451, 221, 101}, {0x40, 0x00, 452, 222, 102}, {0x40, 0x00, 453, 223, 103}};
  config.meter.loopScript = true;
  kv527sim::SimulatedMeter& meter = StartMeter(config);
  meter_ = &meter;
  Records.AppSettings.SamplingRate = 1;
  TfrmMain& main = StartProgram({PathOf(meter)});
  ASSERT_TRUE(Records.MeterLink.Connected);
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 2); }, 6000));
  const TStringGrid& grid = *Records.OpenWindows.RealTimeList->Grid1;
  const QStringList series{"%RH", "Temperature", "td"};

  for (const char* round : {"after Run", "after Clear"}) {
    SCOPED_TRACE(round);
    if (QLatin1String(round) == QLatin1String("after Run")) {
      QTest::mouseClick(main.btnRun, Qt::LeftButton);
    } else {
      QTest::mouseClick(main.btnClear, Qt::LeftButton);
      EXPECT_EQ(Records.RealTimePlot.PointCount, 0);
    }
    ASSERT_TRUE(RunUntil([&] { return Records.RealTimePlot.PointCount >= 4; }, 10000));
    // Each sample went to the graph and the list alike, in order, inside the graph's time window.
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      const float rh = Chart().YData(0, p);
      EXPECT_TRUE(rh == 45.1f || rh == 45.2f || rh == 45.3f) << rh;
      EXPECT_FLOAT_EQ(Chart().YData(1, p), rh - 23.0f);
      EXPECT_FLOAT_EQ(Chart().YData(2, p), rh - 35.0f);
      EXPECT_EQ(grid.Cell(3, p + 1), FloatToStrF(rh, ffFixed, 7, 1));
      EXPECT_GE(Chart().XDataII(0, p), Chart().ManualMinX());
      EXPECT_LE(Chart().XDataII(0, p), Chart().ManualMaxX());
      if (p > 0) {
        EXPECT_GT(Chart().XDataII(0, p), Chart().XDataII(0, p - 1));
      }
    }
    EXPECT_EQ(LegendShown(), series);
  }
  ExpectQuietLink();
}

}  // namespace
