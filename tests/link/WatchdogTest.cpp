// The watchdog tick: counting missed ticks and declaring the link lost, finding the meter again,
// sampling into the real-time windows, and keeping its ticks about a second apart.
#include <gtest/gtest.h>

#include <ostream>

#include "LinkTestBench.h"

namespace {

const Bytes kFrame = LiveFrameBytes(0x01, 0x02, 456, 231, 112);

class Watchdog : public LinkTest {
 protected:
  // One tick; `frame` says whether a live frame came since the previous one.
  void Tick(bool frame) {
    records.MeterLink.FrameReceived = frame;
    link.ThTimer1Timer();
    clock.Advance(1000);
  }
  // Ticks by a pattern: 'F' a tick that saw a frame, '.' one that did not.
  void Ticks(const std::string& pattern) {
    for (char c : pattern) Tick(c == 'F');
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += s;
  return all;
}

// ---- Link supervision ------------------------------------------------------------------------

struct LossCase {
  const char* name;
  std::string pattern;
  int lostAt;  // index of the tick that declares the loss; -1: none does
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class LossTable : public Watchdog, public ::testing::WithParamInterface<LossCase> {};

}  // namespace

TEST_P(LossTable, LinkIsLostOnTheFifthMissedTick) {
  const LossCase& c = GetParam();
  FakeDevice& meter = ConnectTo("A");
  records.RealTimePlot.Running = true;
  window.PauseEnabled = true;
  for (size_t i = 0; i < c.pattern.size(); ++i) {
    Tick(c.pattern[i] == 'F');
    const bool lostByNow = c.lostAt >= 0 && static_cast<int>(i) >= c.lostAt;
    ASSERT_EQ(records.MeterLink.Connected, !lostByNow) << "tick " << i;
  }
  if (c.lostAt >= 0) {
    EXPECT_EQ(records.MeterLink.MissedTicks, 0);
    EXPECT_EQ(window.Status[1], "No Connection");
    EXPECT_TRUE(window.RunEnabled);
    EXPECT_FALSE(window.PauseEnabled);
    EXPECT_TRUE(window.NoLinkLabel);
    EXPECT_TRUE(records.RealTimePlot.Running);
    EXPECT_TRUE(port.HasOnRxChar());  // detached only by the next tick
  }
  EXPECT_EQ(Letters(meter), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LossTable,
    ::testing::Values(LossCase{"FiveInARow", ".....", 4}, LossCase{"FourInARowKeepTheLink", "....FFFF", -1},
                      // Frames never pay missed ticks back.
                      LossCase{"FifthAmongHundredsOfGoodTicks",
                               Repeat(std::string(100, 'F') + ".", 4) + std::string(100, 'F') + ".", 504}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Watchdog, PanelKeyGivesTheTickItCostBack) {
  ConnectTo("A");
  Ticks("..F");
  ASSERT_EQ(records.MeterLink.MissedTicks, 2);

  records.MeterLink.PanelKeyPressed = true;  // the key's exchange keeps the next frame away
  Ticks(".F");
  EXPECT_EQ(records.MeterLink.MissedTicks, 2);
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);

  // With nothing to give back the count goes below zero, as it always did.
  records.MeterLink.MissedTicks = 0;
  records.MeterLink.PanelKeyPressed = true;
  Ticks("F");
  EXPECT_EQ(records.MeterLink.MissedTicks, -1);
}

TEST_F(Watchdog, ManyKeysWithFramesComingDoNotPutOffTheLinkLoss) {
  ConnectTo("A");
  // Keys pressed again and again while the meter's frames keep coming cost no tick at all.
  for (int key = 0; key < 50; ++key) {
    records.MeterLink.PanelKeyPressed = true;
    Ticks("F");
  }
  EXPECT_EQ(records.MeterLink.MissedTicks, -1);
  // The meter unplugged: "No Connection" within six ticks, not fifty-five.
  Ticks(".....");
  EXPECT_TRUE(records.MeterLink.Connected);
  Ticks(".");
  EXPECT_FALSE(records.MeterLink.Connected);
  EXPECT_EQ(window.Status[1], "No Connection");
}

TEST_F(Watchdog, LinkDownTickAsksForTheMeterAndTheNextOneIdentifiesIt) {
  FakeDevice& meter = ConnectTo("A");
  meter.OnCommand('K').Reply(20, Text("527\r"));
  meter.OnCommand('V').Reply(30, VersionReply(11, 200));
  records.MeterLink.Connected = false;

  records.RealTimePlot.Running = false;
  Tick(false);
  EXPECT_EQ(Letters(meter), "K");
  EXPECT_FALSE(port.HasOnRxChar());
  EXPECT_EQ(meter.InputPurges(), 1);
  EXPECT_EQ(window.Status[1], "No Connection");
  EXPECT_TRUE(window.NoLinkLabel);

  window.Events.clear();
  Tick(false);
  EXPECT_EQ(Letters(meter), "KVa");
  EXPECT_TRUE(records.MeterLink.Connected);
  const std::vector<std::string> expected{"attach", "status1 ON Connection", "label hidden", "pause off",
                                          "run on"};
  EXPECT_EQ(window.Events, expected);
}

TEST_F(Watchdog, LinkDownTickWithThePortClosedSendsNothing) {
  FakeDevice& meter = ConnectTo("A");
  port.SetActive(false);
  records.MeterLink.Connected = false;
  window.PanelIsOpen = false;
  Ticks("..");
  EXPECT_EQ(Letters(meter), "");
  EXPECT_EQ(window.Status[1], "No Connection");
  EXPECT_FALSE(window.NoLinkLabel);  // no panel, no label to show
  EXPECT_FALSE(records.MeterLink.TimerBusy);
}

TEST_F(Watchdog, PortErrorCutsTheTickShortWithoutLeavingItBusy) {
  FakeDevice& meter = ConnectTo("A");
  records.MeterLink.Connected = false;
  window.Interval = 1000;
  Tick(false);  // the first tick only notes its time
  const TDateTime lastTick = records.MeterLink.LastTick;
  meter.Vanish();

  clock.Advance(300);  // an early tick would shorten the interval if it got that far
  Guarded([&] { link.ThTimer1Timer(); });

  EXPECT_FALSE(records.MeterLink.TimerBusy);
  EXPECT_EQ(window.Interval, 1000);
  EXPECT_EQ(records.MeterLink.LastTick, lastTick);
  EXPECT_FALSE(port.Active());
  Tick(false);  // and the next one runs normally on the closed port
  EXPECT_EQ(window.Status[1], "No Connection");
}

// ---- Sampling --------------------------------------------------------------------------------

namespace {

struct SamplingCase {
  const char* name;
  int rate;
  bool running;
  int pointsBefore;
  std::string pattern;
  std::vector<int> sampledAt;  // ticks that sample
};

void PrintTo(const SamplingCase& c, std::ostream* os) { *os << c.name; }

class SamplingTable : public Watchdog, public ::testing::WithParamInterface<SamplingCase> {};

}  // namespace

TEST_P(SamplingTable, SamplesAtTheChosenRate) {
  const SamplingCase& c = GetParam();
  ConnectTo("A");
  records.AppSettings.SamplingRate = c.rate;
  records.RealTimePlot.Running = c.running;
  records.RealTimePlot.PointCount = c.pointsBefore;
  records.RealTimePlot.SampleTicks = 0;

  std::vector<TDateTime> tickTimes;
  std::vector<TDateTime> expected;
  for (size_t i = 0; i < c.pattern.size(); ++i) {
    tickTimes.push_back(clock.PeekNow() + 1 / 86400000.0);  // the tick reads the clock once
    Tick(c.pattern[i] == 'F');
    EXPECT_FALSE(records.MeterLink.FrameReceived);
    EXPECT_TRUE(records.MeterLink.Connected);
  }
  for (int i : c.sampledAt) expected.push_back(tickTimes[static_cast<size_t>(i)]);

  std::vector<TDateTime> pointTimes;
  for (const auto& p : window.Points) pointTimes.push_back(p.Time);
  ASSERT_EQ(pointTimes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(pointTimes[i], expected[i], 1e-9);
    EXPECT_NEAR(window.Rows[i], expected[i], 1e-9);
  }
  EXPECT_EQ(window.Rows.size(), expected.size());
  if (!c.running) {
    EXPECT_EQ(records.RealTimePlot.SampleTicks, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SamplingTable,
    ::testing::Values(SamplingCase{"RateZeroEveryFrameTick", 0, true, 10, "FFF", {0, 1, 2}},
                      SamplingCase{"RateOneEveryFrameTick", 1, true, 10, "FF.F", {0, 1, 3}},
                      SamplingCase{"RateFiveEveryFifthFrameTick", 5, true, 10, "FFFFFFFFFF", {4, 9}},
                      SamplingCase{"RateFiveEmptyChartSamplesAtOnce", 5, true, 0, "FFFFFFFFFFF", {0, 5, 10}},
                      SamplingCase{"FramelessTicksDoNotCount", 2, true, 10, "F.F..F", {2}},
                      SamplingCase{"PausedSamplesNothing", 1, false, 0, "FFF", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Watchdog, SamplesGoOnlyToOpenWindowsWithTheReadingInSinglePrecision) {
  ConnectTo("A");
  records.RealTimePlot.Running = true;
  records.AppSettings.SamplingRate = 1;
  records.LiveReading.RH = {45.6, false, false, false};
  records.LiveReading.Temperature = {-12.3, false, true, true};
  records.LiveReading.DewPoint = {999.9, true, false, false};

  Tick(true);
  ASSERT_EQ(window.Points.size(), 1u);
  const auto& p = window.Points[0];
  EXPECT_EQ(p.RH.Value, 45.6f);
  EXPECT_EQ(p.Temperature.Value, -12.3f);
  EXPECT_TRUE(p.Temperature.OutOfRange);
  EXPECT_FALSE(p.Temperature.Overload);
  EXPECT_EQ(p.DewPoint.Value, 999.9f);
  EXPECT_TRUE(p.DewPoint.Overload);

  window.GraphOpen = false;
  Tick(true);
  EXPECT_EQ(window.Points.size(), 1u);
  EXPECT_EQ(window.Rows.size(), 2u);

  window.ListOpen = false;
  window.GraphOpen = true;
  Tick(true);
  EXPECT_EQ(window.Points.size(), 2u);
  EXPECT_EQ(window.Rows.size(), 2u);
}

// ---- Interval adjustment ---------------------------------------------------------------------

namespace {

struct IntervalCase {
  const char* name;
  int interval;
  std::vector<long long> gaps;  // ms between tick starts
  std::vector<int> intervals;   // the interval after each of those ticks
};

void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class IntervalTable : public Watchdog, public ::testing::WithParamInterface<IntervalCase> {};

}  // namespace

TEST_P(IntervalTable, KeepsTicksAboutOneSecondApart) {
  const IntervalCase& c = GetParam();
  ConnectTo("A");
  clock.SetStep(0);  // tick times exactly where the test puts them
  // Tick times are days since 1899: at some times of day a 1.3 s gap computes as 1299.9999 ms.
  // Every start within a stretch of 50 ms must give the same intervals.
  for (VirtualClock::Ms start = 0; start < 50; ++start) {
    SCOPED_TRACE("start " + std::to_string(clock.Elapsed()));
    records.MeterLink.FirstTick = true;
    window.Interval = c.interval;
    link.ThTimer1Timer();  // the first tick only notes its time
    ASSERT_EQ(window.Interval, c.interval);
    for (size_t i = 0; i < c.gaps.size(); ++i) {
      if (c.gaps[i] >= 0) {
        clock.Advance(static_cast<VirtualClock::Ms>(c.gaps[i]));
      } else {
        records.MeterLink.LastTick -= c.gaps[i] / 86400000.0;  // the wall clock was set back
      }
      records.MeterLink.FrameReceived = true;
      link.ThTimer1Timer();
      ASSERT_EQ(window.Interval, c.intervals[i]) << "after gap " << c.gaps[i];
    }
    clock.Advance(1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalTable,
    ::testing::Values(IntervalCase{"LateTickShortens", 1000, {1300}, {700}},
                      IntervalCase{"EarlyTickLengthens", 1000, {800}, {1200}},
                      IntervalCase{"AtLeastHalfASecondLate", 1000, {1500}, {500}},
                      IntervalCase{"NeverBelow500", 1000, {2600}, {500}},
                      IntervalCase{"SteadyAt700ForOneSecond", 700, {1000}, {700}},
                      IntervalCase{"PauseMeasuredThenRecovered", 1000, {5000, 500}, {500, 1000}},
                      IntervalCase{"ClockSetBackIsIgnored", 1000, {-3600000, 1000}, {1000, 1000}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The link over time ----------------------------------------------------------------------

TEST_F(Watchdog, LinkLostWhenTheMeterFallsSilentAndBackWhenItTalksAgain) {
  FakeDevice& meter = ConnectTo("A");
  // The meter streams a frame a second for five seconds after each 'a' (and from the start).
  const auto stream = [](FakeDevice& d) {
    for (int k = 0; k < 5; ++k) d.DeliverAfter(static_cast<VirtualClock::Ms>(300 + 1000 * k), kFrame);
  };
  stream(meter);
  meter.OnCommand('K').Reply(20, Text("527\r"));
  meter.OnCommand('V').Reply(30, VersionReply(11, 200));
  meter.OnCommand('a').Do(stream);
  records.RealTimePlot.Running = true;
  records.AppSettings.SamplingRate = 1;
  records.RealTimePlot.PointCount = 1;
  window.Interval = 1000;
  port.SetAutoDispatch(true);
  window.SetTimerEnabled(true);

  clock.RunFor(5000);
  EXPECT_EQ(Letters(meter), "XXXXX");
  EXPECT_TRUE(records.MeterLink.Connected);
  EXPECT_GE(window.Points.size(), 4u);

  // Silent from here: five ticks later the link is lost, the next tick asks with 'K', and the
  // tick after that finds the answer and restarts streaming.
  window.Events.clear();
  clock.RunUntil([&] { return !records.MeterLink.Connected; }, 6500);
  EXPECT_FALSE(records.MeterLink.Connected);
  EXPECT_TRUE(window.RunEnabled);
  EXPECT_FALSE(window.PauseEnabled);
  const size_t sampledBeforeLoss = window.Points.size();
  clock.RunUntil([&] { return records.MeterLink.Connected; }, 2500);
  ASSERT_TRUE(records.MeterLink.Connected);
  EXPECT_EQ(Letters(meter), "XXXXXKVa");
  EXPECT_EQ(window.Status[1], "ON Connection");
  EXPECT_FALSE(window.RunEnabled);  // graphing still runs: the controls follow it again
  EXPECT_TRUE(window.PauseEnabled);
  EXPECT_FALSE(window.NoLinkLabel);
  EXPECT_EQ(window.Points.size(), sampledBeforeLoss);

  clock.RunFor(4000);
  EXPECT_EQ(Letters(meter), "XXXXXKVaXXXX");
  EXPECT_GT(window.Points.size(), sampledBeforeLoss);
  EXPECT_GE(window.Interval, 900);
  EXPECT_LE(window.Interval, 1100);
}
