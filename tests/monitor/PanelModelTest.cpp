// The live panel model: the displays' digits as tables, then frames through the model onto a panel
// window: change detection, status-only changes, HOLD, the unit switch, blinking.
#include <gtest/gtest.h>

#include <cmath>

#include "MonitorFixture.h"

namespace {

// ---- Digits ----------------------------------------------------------------------------------------

TLiveChannel Reading(uint16_t raw, bool negative, bool overload, bool outOfRange) {
  TLiveChannel r;
  // raw is promoted to int before the minus, so raw 32 with negative set gives -32 / 10.0 = -3.2
  // rather than a wrapped unsigned value.
  r.Value = (negative ? -raw : raw) / 10.0;
  r.Overload = overload;
  r.OutOfRange = outOfRange;
  return r;
}

// Digits are picture indexes, with B for blank and M for minus, and position 0 is where a minus
// goes. Raw 5 shows B B B 0 5, so the digit before the tenths stays drawn even when it is zero.
// Out of range blanks all five positions, and overload shows a blank followed by four minuses.
TEST(DisplayDigits, MainDisplayBlanksLeadingZerosButKeepsTheUnitDigit) {
  struct Case {
    uint16_t raw;
    bool negative, overload, outOfRange;
    MainDigitIndexes shown;
  };
  const Case cases[] = {
      {56, false, false, false, {B, B, B, 5, 6}},    // 5.6 %
      {5, false, false, false, {B, B, B, 0, 5}},     // 0.5 %
      {32, true, false, false, {M, B, B, 3, 2}},     // td -3.2
      {999, false, false, false, {B, B, 9, 9, 9}},   // 99.9 %
      {2200, false, false, false, {B, 2, 2, 0, 0}},  // td 220.0
      {1005, false, false, false, {B, 1, 0, 0, 5}},  // a zero inside is drawn
      {0, true, false, false, {B, B, B, 0, 0}},      // minus zero has no minus
      {1000, false, false, true, {B, B, B, B, B}},  {50001, false, true, false, {B, M, M, M, M}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MainDisplayDigits(c.raw, Reading(c.raw, c.negative, c.overload, c.outOfRange)), c.shown)
        << "raw " << c.raw;
  }
}

// The sub display has four positions, so a minus takes the leading place only when the number
// leaves it free. -25.0 shows M 2 5 0, 220.0 uses all four digits, and overload fills every place
// with a minus.
TEST(DisplayDigits, SubDisplayPutsTheMinusInTheThousandsPlace) {
  struct Case {
    uint16_t raw;
    bool negative, overload, outOfRange;
    SubDigitIndexes shown;
  };
  const Case cases[] = {
      {234, false, false, false, {B, 2, 3, 4}}, {2200, false, false, false, {2, 2, 0, 0}},
      {250, true, false, false, {M, 2, 5, 0}},  {32, true, false, false, {M, B, 3, 2}},
      {5, false, false, false, {B, B, 0, 5}},   {1000, false, false, false, {1, 0, 0, 0}},
      {2201, false, false, true, {B, B, B, B}}, {65535, false, true, false, {M, M, M, M}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SubDisplayDigits(c.raw, Reading(c.raw, c.negative, c.overload, c.outOfRange)), c.shown)
        << "raw " << c.raw;
  }
}

TEST(MaxMinKey, LongPressIsMoreThanTwoSeconds) {
  // One second expressed as a fraction of a day, the unit of the press and release times passed
  // in.
  const double s = 1.0 / 86400;
  const double noon = 0.5;
  // A span of up to exactly two seconds gives 'M' (the 2 s case is still 'M'), and only a longer
  // one gives 'N'.
  EXPECT_EQ(MaxMinKeyLetter(noon, noon + 0.4 * s), 'M');
  EXPECT_EQ(MaxMinKeyLetter(noon, noon + 2 * s), 'M');
  EXPECT_EQ(MaxMinKeyLetter(noon, noon + 2.001 * s), 'N');
  EXPECT_EQ(MaxMinKeyLetter(noon, noon + 30 * s), 'N');
  // Pressed at 23:59:58, released at 00:00:03 the next day: the times of day give a negative span.
  EXPECT_EQ(MaxMinKeyLetter(1 - 2 * s, 3 * s), 'M');
}

// ---- Frames on a panel -----------------------------------------------------------------------------

class PanelModelTest : public MonitorTest {
 protected:
  // MainUnit starts at "C" so the unit tests can watch it change to "F" and back. The panel is
  // created before any frame, because the shown digits are read off its labels.
  PanelModelTest() {
    records.AppSettings.MainUnit = QStringLiteral("C");
    monitor.CreatePanel();
  }
  const TLiveReading& live() const { return records.LiveReading; }
};

TEST_F(PanelModelTest, FirstFrameIsDrawnInFull) {
  // Status 1: MAX, HOLD off, °C, REC, auto-off; status 2: temperature negative.
  Show(LiveFrame(0x51, 0x20, 456, 123, 112));
  EXPECT_DOUBLE_EQ(live().RH.Value, 45.6);
  EXPECT_DOUBLE_EQ(live().Temperature.Value, -12.3);
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, 11.2);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 4, 5, 6}));
  EXPECT_EQ(SubShown(), (std::array<int, 4>{M, 1, 2, 3}));
  TfrmPanel* p = Panel();
  EXPECT_FALSE(p->imgMAX->isHidden());
  EXPECT_TRUE(p->imgMIN->isHidden());
  EXPECT_TRUE(p->imgHOLD->isHidden());
  EXPECT_FALSE(p->imgRH->isHidden());
  EXPECT_TRUE(p->imgtD->isHidden());
  EXPECT_FALSE(p->imgC2->isHidden());
  EXPECT_TRUE(p->imgF2->isHidden());
  EXPECT_FALSE(p->imgAutoOff->isHidden());
  EXPECT_TRUE(p->imglbt->isHidden());
  EXPECT_FALSE(p->imgREC->isHidden());
  EXPECT_FALSE(p->imgSubPoint->isHidden());
  // PrevFrame keeps the frame just accepted. 0x01 is the high byte of the %RH raw value 456
  // (0x01C8).
  EXPECT_EQ(live().PrevFrame[3], 0x01);
}

// Each indicator is drawn when it first lights: a lit one shows its own picture.
TEST_F(PanelModelTest, LitIndicatorsShowTheirPictures) {
  Show(LiveFrame(0x51, 0x20, 456, 123, 112));
  TfrmPanel* p = Panel();
  const std::pair<QLabel*, PanelArt::Indicator> lit[] = {
      {p->imgMAX, PanelArt::Indicator::MAX}, {p->imgRH, PanelArt::Indicator::RH},
      {p->imgC2, PanelArt::Indicator::C2},   {p->imgAutoOff, PanelArt::Indicator::AutoOff},
      {p->imgREC, PanelArt::Indicator::REC}, {p->imgSubPoint, PanelArt::Indicator::SubPoint},
  };
  for (const auto& [label, which] : lit) {
    SCOPED_TRACE(static_cast<int>(which));
    ASSERT_FALSE(label->isHidden());
    // The two pictures are compared by image content, not cache key, so a separately produced
    // pixmap of the same art still matches.
    EXPECT_EQ(label->pixmap(Qt::ReturnByValue).toImage(), PanelArt::IndicatorPicture(which).toImage());
  }
}

TEST_F(PanelModelTest, StatusOneBitsDriveTheIndicators) {
  struct Case {
    uint8_t status1;
    bool max, min, hold, rh, td, c, f, c2, f2, autoOff, lbt;
  };
  // From these cases: 0x01 lights MAX, 0x02 MIN, 0x04 HOLD, 0x20 puts td on the main display, 0x08
  // picks °F, 0x40 auto-off and 0x80 the battery sign. The main C/F pair lights only in td mode,
  // while C2 or F2 always shows the temperature unit.
  const Case cases[] = {
      {0x00, false, false, false, true, false, false, false, true, false, false, false},
      {0x02, false, true, false, true, false, false, false, true, false, false, false},
      {0x24, false, false, true, false, true, true, false, true, false, false, false},  // td mode, °C
      {0x08, false, false, false, true, false, false, false, false, true, false, false},
      {0x09, true, false, false, true, false, false, false, false, true, false, false},
      {0xE8, false, false, false, false, true, false, true, false, true, true, true},  // td, °F, APO, battery
  };
  for (const Case& c : cases) {
    // The cases run in order on one panel with the same three values, so from the second case on
    // each frame differs from the previous one only in status byte 1.
    Show(LiveFrame(c.status1, 0, 500, 200, 100));
    TfrmPanel* p = Panel();
    SCOPED_TRACE(testing::Message() << "status1 0x" << std::hex << int(c.status1));
    EXPECT_EQ(!p->imgMAX->isHidden(), c.max);
    EXPECT_EQ(!p->imgMIN->isHidden(), c.min);
    EXPECT_EQ(!p->imgHOLD->isHidden(), c.hold);
    EXPECT_EQ(!p->imgRH->isHidden(), c.rh);
    EXPECT_EQ(!p->imgtD->isHidden(), c.td);
    EXPECT_EQ(!p->imgC->isHidden(), c.c);
    EXPECT_EQ(!p->imgF->isHidden(), c.f);
    EXPECT_EQ(!p->imgC2->isHidden(), c.c2);
    EXPECT_EQ(!p->imgF2->isHidden(), c.f2);
    EXPECT_EQ(!p->imgAutoOff->isHidden(), c.autoOff);
    EXPECT_EQ(!p->imglbt->isHidden(), c.lbt);
  }
}

TEST_F(PanelModelTest, EqualFrameChangesNothingAndShortInputIsIgnored) {
  const auto frame = LiveFrame(0x40, 0, 456, 234, 112);
  Show(frame);
  // Disturb what the panel shows; an equal frame must not redraw it.
  Panel()->DrawMain({1, 1, 1, 1, 1});
  Panel()->imgAutoOff->hide();
  records.LiveReading.RH.Value = -1;
  Show(frame);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{1, 1, 1, 1, 1}));
  EXPECT_TRUE(Panel()->imgAutoOff->isHidden());
  EXPECT_EQ(live().RH.Value, -1);

  const auto other = LiveFrame(0x00, 0, 999, 0, 0);
  Panel()->imgAutoOff->show();
  // A length of 9 is shorter than a frame, and a null pointer carries no data. Both are ignored,
  // so the picture stays shown and PrevFrame still holds the first frame.
  monitor.Model().DisplayFrame(other.data(), 9);
  monitor.Model().DisplayFrame(nullptr, 11);
  EXPECT_FALSE(Panel()->imgAutoOff->isHidden());
  EXPECT_EQ(live().PrevFrame[4], frame[4]);
}

TEST_F(PanelModelTest, StatusOnlyChangeRedrawsIndicatorsOnly) {
  Show(LiveFrame(0x00, 0x00, 456, 234, 112));
  // Into td mode with a negative td sign: the indicator follows at once, the digits and the value
  // wait for the td bytes to change.
  Show(LiveFrame(0x20, 0x80, 456, 234, 112));
  // Status byte 2's 0x80 bit sets the td sign at once. The td value, however, stays 11.2 until the
  // td bytes themselves change.
  EXPECT_FALSE(Panel()->imgtD->isHidden());
  EXPECT_TRUE(Panel()->imgRH->isHidden());
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 4, 5, 6}));
  EXPECT_TRUE(live().DewPoint.Negative);
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, 11.2);

  // Only the td bytes change to 32. With the sign already negative this gives -3.2, drawn as M B B
  // 3 2 as in the digits table.
  Show(LiveFrame(0x20, 0x80, 456, 234, 32));
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, -3.2);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{M, B, B, 3, 2}));
}

TEST_F(PanelModelTest, DewPointOverloadFollowsAnEarlierHumidityOrTemperatureOverload) {
  // %RH raw 60000 is an overload, so td is marked as an overload too and takes the value 999.9.
  Show(LiveFrame(0x20, 0x80, 60000, 234, 112));  // %RH overloaded, td negative
  ASSERT_TRUE(live().RH.Overload);
  EXPECT_TRUE(live().DewPoint.Overload);
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, 999.9);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, M, M, M, M}));

  // Only the td bytes change: the %RH flag of the earlier frame still makes it an overload.
  Show(LiveFrame(0x20, 0x80, 60000, 234, 50));
  EXPECT_TRUE(live().DewPoint.Overload);
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, 999.9);

  // Temperature raw 60000 is an overload, but the td bytes are unchanged here. The next frame
  // changes them to 51, which is what brings the td overload.
  Show(LiveFrame(0x20, 0x80, 456, 60000, 50));  // %RH back, temperature overloaded
  Show(LiveFrame(0x20, 0x80, 456, 60000, 51));
  EXPECT_TRUE(live().DewPoint.Overload);
  EXPECT_EQ(SubShown(), (std::array<int, 4>{M, M, M, M}));
  // Both inputs are back in range and the td bytes change again, so td decodes normally: 52 with
  // the negative bit gives -5.2.
  Show(LiveFrame(0x20, 0x80, 456, 234, 52));
  EXPECT_FALSE(live().DewPoint.Overload);
  EXPECT_DOUBLE_EQ(live().DewPoint.Value, -5.2);
}

TEST_F(PanelModelTest, HoldFreezesHumidityAndTemperatureDigitsButNotDewPoint) {
  Show(LiveFrame(0x04, 0x00, 456, 234, 112));  // HOLD on
  const auto main = MainShown();
  const auto sub = SubShown();
  // Under HOLD the values still decode (789 gives 78.9, and 2201 sets out of range), but both
  // displays keep the digits drawn when HOLD came on.
  Show(LiveFrame(0x04, 0x00, 789, 2201, 112));
  EXPECT_DOUBLE_EQ(live().RH.Value, 78.9);
  EXPECT_TRUE(live().Temperature.OutOfRange);
  EXPECT_EQ(MainShown(), main);
  EXPECT_EQ(SubShown(), sub);

  // With td on the main display, HOLD does not freeze it: td raw 56 is drawn as B B B 5 6.
  Show(LiveFrame(0x24, 0x00, 789, 2201, 56));  // td mode, still HOLD
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, B, 5, 6}));

  // With HOLD off, the latest values are drawn: 790 as 79.0 and 2200 as 220.0.
  Show(LiveFrame(0x00, 0x00, 790, 2200, 56));  // HOLD off
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 7, 9, 0}));
  EXPECT_EQ(SubShown(), (std::array<int, 4>{2, 2, 0, 0}));
}

TEST_F(PanelModelTest, OutOfRangeValuesBlankTheirDisplay) {
  // %RH raw 1000 (100.0) is past 99.9, and temperature 251 with the negative bit (-25.1) is past
  // -25.0. Both displays blank, while the next frame's 999 and -25.0 are still drawn.
  Show(LiveFrame(0x00, 0x20, 1000, 251, 0));
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, B, B, B}));
  EXPECT_EQ(SubShown(), (std::array<int, 4>{B, B, B, B}));
  Show(LiveFrame(0x00, 0x20, 999, 250, 0));
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 9, 9, 9}));
  EXPECT_EQ(SubShown(), (std::array<int, 4>{M, 2, 5, 0}));
}

TEST_F(PanelModelTest, FahrenheitSwitchesTheMainUnitAndTheGraphsLabel) {
  // Status 0x00 already means °C, which MainUnit holds, so the graph is not relabelled.
  Show(LiveFrame(0x00, 0, 456, 234, 112));
  EXPECT_EQ(records.AppSettings.MainUnit, "C");
  EXPECT_TRUE(graph.Labels.empty());

  // The 0x08 bit switches MainUnit to "F". Each real switch, and only a real switch, pushes the
  // new unit to the graph's label.
  Show(LiveFrame(0x08, 0, 456, 234, 112));
  EXPECT_EQ(records.AppSettings.MainUnit, "F");
  Show(LiveFrame(0x00, 0, 456, 234, 112));
  EXPECT_EQ(records.AppSettings.MainUnit, "C");
  EXPECT_EQ(graph.Labels, (std::vector<QString>{"F", "C"}));
  Show(LiveFrame(0x01, 0, 456, 234, 112));  // still °C: no further relabel
  EXPECT_EQ(graph.Labels.size(), 2u);

  // A unit letter that is neither is left alone.
  records.AppSettings.MainUnit = QStringLiteral("K");
  Show(LiveFrame(0x08, 0, 456, 234, 112));
  EXPECT_EQ(records.AppSettings.MainUnit, "K");
  EXPECT_EQ(graph.Labels.size(), 2u);
}

TEST_F(PanelModelTest, WithThePanelClosedValuesDecodeButTheUnitWaits) {
  // Closing the panel's frame clears records.OpenWindows.Panel, which the assertion confirms.
  Panel()->Frame()->close();
  ASSERT_EQ(Panel(), nullptr);
  // 0x0B is 0x08 (°F) plus the MAX and MIN bits, so MaxMinMode is 3. Status 2's 0x01 marks
  // recording.
  Show(LiveFrame(0x0B, 0x01, 456, 234, 112));  // °F, MAX and MIN blinking, recording
  EXPECT_DOUBLE_EQ(live().RH.Value, 45.6);
  EXPECT_FALSE(live().Status.Celsius);
  EXPECT_EQ(live().Status.MaxMinMode, 3);
  // With no panel, the unit switch and both blink flags are not applied, although the status
  // itself is decoded.
  EXPECT_EQ(records.AppSettings.MainUnit, "C");
  EXPECT_FALSE(live().Status.MaxMinBlink);
  EXPECT_FALSE(live().Status.RecBlink);
  // The flash tick runs with no panel open and has no indicators to change.
  monitor.flashTimerTimer();  // nothing to blink on

  // The panel is reopened. The test expects the same frame to be drawn on the new panel, so the
  // equality check that drops repeated frames does not skip it here.
  monitor.ControlPanel1Click();
  Show(LiveFrame(0x0B, 0x01, 456, 234, 112));  // the same frame, drawn in full on the new panel
  EXPECT_EQ(records.AppSettings.MainUnit, "F");
  EXPECT_TRUE(live().Status.MaxMinBlink);
  EXPECT_TRUE(live().Status.RecBlink);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 4, 5, 6}));
}

// ---- Blinking --------------------------------------------------------------------------------------

TEST_F(PanelModelTest, MaxAndMinBlinkTogetherAndRecInStep) {
  Show(LiveFrame(0x01, 0x00, 456, 234, 112));  // MAX steady
  Panel()->imgREC->hide();
  // Status 1 0x03 sets MAX and MIN blinking, and status 2 0x01 flashes REC.
  Show(LiveFrame(0x03, 0x01, 456, 234, 112));  // MAX and MIN blinking, REC flashing
  TfrmPanel* p = Panel();
  bool previous = !p->imgMAX->isHidden();
  // Each flash tick flips MAX and shows MIN and REC in the same state as MAX, so all three blink
  // in step.
  for (int tick = 0; tick < 6; ++tick) {
    monitor.flashTimerTimer();
    const bool max = !p->imgMAX->isHidden();
    EXPECT_EQ(!p->imgMIN->isHidden(), max) << "tick " << tick;
    EXPECT_EQ(!p->imgREC->isHidden(), max) << "tick " << tick;
    EXPECT_NE(max, previous) << "tick " << tick;
    previous = max;
  }
}

TEST_F(PanelModelTest, RecAloneBlinksAndStopsOnTheSteadyState) {
  // REC is on by status 1's 0x10 bit and flashing by status 2's 0x01. Its state flips on each tick
  // and returns after two ticks.
  Show(LiveFrame(0x10, 0x01, 456, 234, 112));  // REC on, flashing
  TfrmPanel* p = Panel();
  const bool first = !p->imgREC->isHidden();
  monitor.flashTimerTimer();
  EXPECT_NE(!p->imgREC->isHidden(), first);
  monitor.flashTimerTimer();
  EXPECT_EQ(!p->imgREC->isHidden(), first);
  EXPECT_TRUE(p->imgMAX->isHidden());  // MAX/MIN not blinking: untouched

  // With status 2 cleared, the flashing stops. The flash ticks then leave REC steadily on, because
  // status 1 still has 0x10.
  Show(LiveFrame(0x10, 0x00, 456, 234, 112));  // recording stopped, REC steady on
  monitor.flashTimerTimer();
  monitor.flashTimerTimer();
  monitor.flashTimerTimer();
  EXPECT_FALSE(p->imgREC->isHidden());
  // Clearing 0x10 hides REC.
  Show(LiveFrame(0x00, 0x00, 456, 234, 112));
  EXPECT_TRUE(p->imgREC->isHidden());
}

}  // namespace

namespace {

// Whatever the meter sends, every display position gets one of the twelve pictures.
TEST(DisplayDigits, EveryRawValueGivesAPictureIndex) {
  // Twelve pictures give indexes 0 to 11, with 10 the minus and 11 the blank.
  auto valid = [](int i) { return i >= 0 && i <= 11; };
  // Every 16-bit raw value is tried with both signs for all three channels. The td channel is
  // built with both overload inputs false, and ASSERT stops at the first bad index.
  for (int raw = 0; raw <= 0xFFFF; ++raw) {
    const auto r = static_cast<uint16_t>(raw);
    for (bool negative : {false, true}) {
      for (const TLiveChannel& reading : {HumidityReading(r), TemperatureReading(r, negative),
                                          DewPointReading(r, negative, false, false)}) {
        for (int i : MainDisplayDigits(r, reading)) ASSERT_TRUE(valid(i)) << raw;
        for (int i : SubDisplayDigits(r, reading)) ASSERT_TRUE(valid(i)) << raw;
      }
    }
  }
}

}  // namespace
