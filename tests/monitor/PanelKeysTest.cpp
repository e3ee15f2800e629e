// The panel's keys on the wire: each key's frame on the fake port, the port taken from the link
// for the exchange and given back, HOLD at once, the MAX/MIN press length, no connection.
#include <gtest/gtest.h>

#include <QTest>

#include "MonitorFixture.h"

namespace {

class PanelKeysTest : public MonitorTest {
 protected:
  PanelKeysTest() { monitor.CreatePanel(); }

  void Click(TPanelKey* key) { QTest::mouseClick(key, Qt::LeftButton); }
  void PressMaxMin(VirtualClock::Ms heldMs) {
    QTest::mousePress(Panel()->btnMMA, Qt::LeftButton);
    clock.Advance(heldMs);
    QTest::mouseRelease(Panel()->btnMMA, Qt::LeftButton);
  }
  // Every way of pressing a key: three by the mouse, one asked for directly (it must fail here).
  void PressEveryKey() {
    Click(Panel()->btnHOLD);
    Click(Panel()->btnREL);
    PressMaxMin(2500);
    EXPECT_FALSE(Panel()->SendKey('T'));
  }
  const std::vector<std::string> kExchange{"timer off", "detach", "attach", "timer on"};
};

TEST_F(PanelKeysTest, EachKeySendsItsFrameWithThePortTakenFromTheLink) {
  struct Case {
    TPanelKey* TfrmPanel::*key;
    uint8_t letter;
  };
  const Case cases[] = {{&TfrmPanel::btnREL, 'E'},
                        {&TfrmPanel::btnHOLD, 'H'},
                        {&TfrmPanel::btnTT, 'T'},
                        {&TfrmPanel::btnCF, 'C'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << char(c.letter));
    main.Events.clear();
    records.MeterLink.PanelKeyPressed = false;
    const size_t writes = meter.Writes().size();
    const int purges = meter.InputPurges();
    Click(Panel()->*c.key);
    ASSERT_EQ(meter.Writes().size(), writes + 1);
    EXPECT_EQ(ToHex(meter.Writes().back()), ToHex(CommandBytes(c.letter)));
    EXPECT_EQ(main.Events, kExchange);
    EXPECT_TRUE(main.TimerEnabled);
    EXPECT_TRUE(main.RxAttached);
    EXPECT_TRUE(records.MeterLink.PanelKeyPressed);
    EXPECT_EQ(meter.InputPurges(), purges + 1);
  }
}

TEST_F(PanelKeysTest, KeyWaitsForTheAnswerAtMostOneSecondThenDiscardsWhatCame) {
  meter.OnCommand('E').Reply(40, Hex("02 45 00 00 00 00 00 00 00 03 02"));
  VirtualClock::Ms start = clock.Elapsed();
  EXPECT_TRUE(Panel()->SendKey('E'));
  EXPECT_GE(clock.Elapsed() - start, 40u);
  EXPECT_LT(clock.Elapsed() - start, 200u);
  EXPECT_EQ(port.PendingInputCount(), 0);

  // No answer: the key gives up after a second; stray bytes of meanwhile are purged as well.
  meter.DeliverAfter(300, Hex("02 00 00 01 C8"));
  start = clock.Elapsed();
  EXPECT_TRUE(Panel()->SendKey('T'));
  EXPECT_GE(clock.Elapsed() - start, 1000u);
  EXPECT_LT(clock.Elapsed() - start, 1100u);
  EXPECT_EQ(port.PendingInputCount(), 0);
}

TEST_F(PanelKeysTest, AnswerWaitIsNotHeldByAClockSetBack) {
  bool setBack = false;
  clock.AddListener([&](VirtualClock::Ms now) {
    if (!setBack && now >= 500) {
      setBack = true;
      clock.ShiftWallClock(-1.0 / 24);  // summer time ends while the key waits
    }
  });
  EXPECT_TRUE(Panel()->SendKey('T'));
  EXPECT_TRUE(setBack);
  EXPECT_LT(clock.Elapsed(), 1100u);
  EXPECT_TRUE(main.TimerEnabled);
  EXPECT_TRUE(main.RxAttached);
}

TEST_F(PanelKeysTest, HoldTogglesAtOnceAndTheMeterHasTheLastWord) {
  Show(LiveFrame(0x00, 0, 456, 234, 112));
  ASSERT_FALSE(records.LiveReading.Status.Hold);
  Click(Panel()->btnHOLD);
  EXPECT_TRUE(records.LiveReading.Status.Hold);
  // Frozen already: the %RH digits stay until HOLD is off again.
  Show(LiveFrame(0x00, 0, 789, 234, 112));
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 4, 5, 6}));
  // The next change of status byte 1 brings the meter's own HOLD bit back.
  Show(LiveFrame(0x40, 0, 790, 234, 112));
  EXPECT_FALSE(records.LiveReading.Status.Hold);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 7, 9, 0}));
}

TEST_F(PanelKeysTest, MaxMinShortAndLongPress) {
  PressMaxMin(1500);
  PressMaxMin(2500);
  ASSERT_EQ(meter.Writes().size(), 2u);
  EXPECT_EQ(ToHex(meter.Writes()[0]), ToHex(CommandBytes('M')));
  EXPECT_EQ(ToHex(meter.Writes()[1]), ToHex(CommandBytes('N')));
  EXPECT_TRUE(records.MeterLink.PanelKeyPressed);
}

TEST_F(PanelKeysTest, WithoutConnectionNothingIsSentAndTheUserIsTold) {
  records.MeterLink.Connected = false;
  Click(Panel()->btnCF);
  PressMaxMin(100);
  EXPECT_TRUE(meter.Writes().empty());
  EXPECT_EQ(boxes.Messages, (QStringList{"No Connection", "No Connection"}));
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);
  EXPECT_TRUE(main.Events.empty());
  EXPECT_FALSE(records.LiveReading.Status.Hold);
  Click(Panel()->btnHOLD);
  EXPECT_FALSE(records.LiveReading.Status.Hold);
}

TEST_F(PanelKeysTest, KeysDuringTheReHandshakeTellThereIsNoConnection) {
  // The receive handler re-handshakes with the link down and the port taken; its pauses let
  // the keys run, and each says so as any key without a link does.
  records.MeterLink.RxBusy = true;
  records.MeterLink.PortTakenOver = true;
  records.MeterLink.Connected = false;
  PressEveryKey();
  EXPECT_TRUE(meter.Writes().empty());
  EXPECT_TRUE(main.Events.empty());
  EXPECT_EQ(boxes.Messages,
            (QStringList{"No Connection", "No Connection", "No Connection", "No Connection"}));
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);
  EXPECT_FALSE(records.LiveReading.Status.Hold);
}

TEST_F(PanelKeysTest, KeysDoNothingWhileAnotherExchangeHoldsThePort) {
  records.MeterLink.PortTakenOver = true;
  PressEveryKey();
  EXPECT_TRUE(meter.Writes().empty());
  EXPECT_TRUE(main.Events.empty());
  EXPECT_TRUE(main.TimerEnabled);
  EXPECT_TRUE(main.RxAttached);
  EXPECT_TRUE(boxes.Messages.empty());
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);
  EXPECT_FALSE(records.LiveReading.Status.Hold);

  records.MeterLink.PortTakenOver = false;
  Click(Panel()->btnHOLD);
  EXPECT_EQ(meter.Writes().size(), 1u);
}

TEST_F(PanelKeysTest, StuckWatchdogFlagGivesUpInsteadOfHanging) {
  records.MeterLink.TimerBusy = true;
  EXPECT_FALSE(Panel()->SendKey('E'));
  EXPECT_TRUE(meter.Writes().empty());
  EXPECT_TRUE(main.Events.empty());
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);
}

TEST_F(PanelKeysTest, PortErrorStillGivesTheLinkItsTimerAndReceiveHandlerBack) {
  meter.Vanish();
  Click(Panel()->btnREL);
  EXPECT_EQ(main.Events, kExchange);
  EXPECT_TRUE(main.TimerEnabled);
  EXPECT_TRUE(main.RxAttached);
  EXPECT_TRUE(boxes.Errors.empty());  // the port's error handler made it silent
}

}  // namespace
