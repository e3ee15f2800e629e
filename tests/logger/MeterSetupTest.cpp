// The set-up commands over the fake meter on virtual time: what goes on the wire, what the window
// shows, and how the link is given back on every way out.
#include "SetupFixture.h"

namespace {
using Names = std::vector<std::string>;

auto Named(const char* name) {
  return [name](const Bytes& w) { return FrameName(w) == name; };
}
Bytes Echo(const Bytes& w) { return w; }
}  // namespace

// ---- the take-over and the echo-verified send ------------------------------------------------------

TEST_F(SetupTest, TakeOverClosesTheMainPortPausesAndOpensItsOwnPortOnTheSameDevice) {
  records.MeterLink.RxBusy = true;  // left behind by an aborted receive event: waited on, then passed
  ASSERT_TRUE(setup.TakeOverPort());
  EXPECT_FALSE(mainPort.Active());
  EXPECT_TRUE(ownPort.Active());
  EXPECT_EQ(ownPort.DeviceName(), "/dev/A");
  EXPECT_FALSE(ownPort.HasOnRxChar());
  EXPECT_FALSE(timer.Enabled);
  const std::vector<WireEvent>& trace = devices.Trace();
  ASSERT_EQ(trace.size(), 2u) << ::testing::PrintToString(devices.TraceLines());
  EXPECT_EQ(trace[0].kind, WireEvent::Close);
  EXPECT_EQ(trace[1].kind, WireEvent::Open);
  EXPECT_GE(trace[0].time, 2500u);
  EXPECT_GE(trace[1].time - trace[0].time, 5000u);
}

TEST_F(SetupTest, SendVerifiedAcceptsALateEchoAtTheNextAttemptAndNothingLongerThanTheFrame) {
  const TCommandFrame rtc = LetterFrame("rtc");
  const Bytes frame(rtc.Bytes.begin(), rtc.Bytes.end());

  // The echo of the first writing arrives 3 s later, after the second writing went out.
  meter.On(frame).Once().Reply(3000, Echo);
  EXPECT_TRUE(setup.SendVerified(mainPort, frame.data(), 10));
  EXPECT_EQ(meter.Writes().size(), 2u);

  // One byte too many: every attempt fails at once after writing, and nothing is read.
  FakeDevice& longer = devices.Add("B");
  longer.On(frame).Reply(20, [](const Bytes& w) {
    Bytes reply = w;
    reply.push_back(0x00);
    return reply;
  });
  // An echo that differs in one byte.
  FakeDevice& wrong = devices.Add("C");
  wrong.On(frame).Reply(20, [](const Bytes& w) {
    Bytes reply = w;
    reply[3] ^= 0x80;
    return reply;
  });
  const struct {
    FakeDevice& device;
    size_t writes;
    int left;
  } cases[] = {{longer, 3, 11}, {wrong, 1, 0}};
  for (const auto& c : cases) {
    FakeComPort port(clock, devices);
    port.SetDeviceName(c.device.Path());
    port.SetActive(true);
    const VirtualClock::Ms start = clock.Elapsed();
    EXPECT_FALSE(setup.SendVerified(port, frame.data(), 10)) << c.device.Path().toStdString();
    EXPECT_EQ(c.device.Writes().size(), c.writes);
    EXPECT_EQ(port.PendingInputCount(), c.left);
    EXPECT_LT(clock.Elapsed() - start, 2500u);  // no attempt waited out its time
  }
}

TEST_F(SetupTest, ADeviceThatCannotBeOpenedFailsThreeTimesThenTheLinkIsGivenBack) {
  AnswerLikeTheMeter();
  const struct {
    void (MeterSetup::*command)();
    const char* message;  // nullptr: the read command shows none
  } cases[] = {
      {&MeterSetup::SetMeterClock, "Meter time updated fail"},
      {&MeterSetup::SetRecordingInterval, "Recording Interval Setup Fail"},
      {&MeterSetup::EraseMemory, "Memory erased fail"},
      {&MeterSetup::ReadMeterInformation, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "read");
    devices.ClearTrace();
    view.Messages.clear();
    const size_t writes = meter.Writes().size();
    meter.SetOpens(false);
    // The device is back by the time the main port reopens.
    view.OnCursorDefault = [this] { meter.SetOpens(true); };
    (setup.*c.command)();

    std::vector<VirtualClock::Ms> failed;
    for (const WireEvent& e : devices.Trace())
      if (e.kind == WireEvent::OpenFailed) failed.push_back(e.time);
    ASSERT_GE(failed.size(), 3u) << ::testing::PrintToString(devices.TraceLines());
    EXPECT_GE(failed[0], 5000u);
    EXPECT_GE(failed[1] - failed[0], 5000u);
    EXPECT_GE(failed[2] - failed[1], 5000u);
    EXPECT_EQ(view.Messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    const Names commands = Commands();
    EXPECT_EQ(Names(commands.begin() + static_cast<long>(writes), commands.end()), Names{"a"});
    ExpectLinkGivenBack();
  }
}

TEST_F(SetupTest, AMainPortThatDoesNotReopenStillLeavesTheTimerRunning) {
  AnswerLikeTheMeter();
  // The clock gives the link back stream first, the others timer first: both end with the timer on.
  for (void (MeterSetup::*command)() : {&MeterSetup::SetMeterClock, &MeterSetup::EraseMemory}) {
    meter.SetOpens(true);
    mainPort.SetActive(true);
    Events.clear();
    view.OnMessage = [this] { meter.SetOpens(false); };
    (setup.*command)();
    EXPECT_FALSE(mainPort.Active());
    EXPECT_TRUE(timer.Enabled);
    EXPECT_FALSE(ownPort.Active());
    EXPECT_EQ(Events.back(), "timer on");
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "a"), 0);  // 'a' could not be written
    EXPECT_TRUE(ErrorBoxes.isEmpty());                            // the main port's errors are silent
  }
}

// ---- the four commands --------------------------------------------------------------------------------

TEST_F(SetupTest, ClockIsSetToTheComputersTimeAndTheLinkRestartsStreamFirst) {
  TDateTime now = 0;
  // The computer's clock reads `now` when 'rtc' goes out; the clock frame follows 0.1 s later.
  meter.On(Named("rtc")).Reply(20, Echo).Do([&](FakeDevice&) {
    clock.ShiftWallClock(now - clock.PeekNow());
  });
  AnswerLikeTheMeter();

  now = EncodeDateTime(2024, 3, 5, 14, 7, 9);
  setup.SetMeterClock();
  EXPECT_EQ(Commands(), (Names{"c", "rtc", "clock", "a"}));
  EXPECT_EQ(FramesNamed("clock"), Names{"02 24 03 05 14 07 09 00 00 03"});
  EXPECT_EQ(view.Messages, QStringList{QStringLiteral("Meter time updated successfully \n"
                                                      "Today is Day 05 of Month 03 of Year 2024\n"
                                                      "The time is Second09 of Minute 07 of Hour 14")});
  EXPECT_EQ(Events, (Names{"timer off", "message " + view.Messages[0].toStdString(), "a", "timer on"}));
  ExpectLinkGivenBack();

  now = EncodeDateTime(2085, 11, 30, 9, 5, 59);
  setup.SetMeterClock();
  EXPECT_EQ(FramesNamed("clock").back(), "02 85 11 30 09 05 59 00 00 03");
  EXPECT_TRUE(view.Messages.back().contains(QStringLiteral("of Year 2085\n")));

  // An echo that does not come back: three writings, then the fail message.
  Deaf.insert("clock");
  setup.SetMeterClock();
  EXPECT_EQ(Count("clock"), 2 + 3);
  EXPECT_EQ(view.Messages.back(), "Meter time updated fail");
  ExpectLinkGivenBack();
}

TEST_F(SetupTest, IntervalIsSentAsTypedThenTheMeterRestartsAndTheTimerComesFirst) {
  AnswerLikeTheMeter();
  const struct {
    const char* minutes;
    const char* seconds;
    const char* frame;
  } cases[] = {
      {"01", "30", "02 69 6E 74 01 30 00 00 00 03"},
      {"00", "00", "02 69 6E 74 00 00 00 00 00 03"},
      {"99", "99", "02 69 6E 74 99 99 00 00 00 03"},
  };
  for (const auto& c : cases) {
    Events.clear();
    meter.Writes();
    const size_t before = meter.Writes().size();
    view.Minutes = QString::fromLatin1(c.minutes);
    view.Seconds = QString::fromLatin1(c.seconds);
    setup.SetRecordingInterval();
    const Names commands = Commands();
    EXPECT_EQ(Names(commands.begin() + static_cast<long>(before), commands.end()),
              (Names{"c", "int", "boot", "a"}));
    EXPECT_EQ(FramesNamed("int").back(), c.frame);
    EXPECT_EQ(view.Messages.back(), "Recording Interval Setup Successfully");
    EXPECT_EQ(Events, (Names{"timer off", "message Recording Interval Setup Successfully", "timer on", "a"}));
    ExpectLinkGivenBack();
  }

  // A failed echo: no 'boot'.
  Deaf.insert("int");
  setup.SetRecordingInterval();
  EXPECT_EQ(Commands().back(), "a");
  EXPECT_EQ(Commands()[Commands().size() - 2], "int");
  EXPECT_EQ(view.Messages.back(), "Recording Interval Setup Fail");

  // Texts that are not numbers: nothing is sent, the port stays with the link.
  const size_t before = meter.Writes().size();
  Events.clear();
  for (const char* bad : {"", "1a"}) {
    view.Minutes = QString::fromLatin1(bad);
    setup.SetRecordingInterval();
    EXPECT_EQ(view.Messages.back(), "Invalid Input");
  }
  EXPECT_EQ(meter.Writes().size(), before);
  EXPECT_TRUE(mainPort.Active());
  EXPECT_TRUE(Events == (Names{"message Invalid Input", "message Invalid Input"}));
}

TEST_F(SetupTest, EraseWaitsForTheMeterThenRestartsIt) {
  AnswerLikeTheMeter();
  setup.EraseMemory();
  EXPECT_EQ(Commands(), (Names{"c", "erase", "boot", "a"}));
  const std::vector<WireEvent>& trace = devices.Trace();
  VirtualClock::Ms erase = 0, boot = 0;
  for (const WireEvent& e : trace) {
    if (e.kind != WireEvent::Write) continue;
    if (FrameName(e.bytes) == "erase") erase = e.time;
    if (FrameName(e.bytes) == "boot") boot = e.time;
  }
  EXPECT_GE(boot - erase, 2500u);
  EXPECT_EQ(view.Messages, QStringList{"Memory erased successfully"});
  ExpectLinkGivenBack();
}

TEST_F(SetupTest, ReadShowsVersionClockInformationAndTheMemoryTest) {
  AnswerLikeTheMeter();
  records.AppSettings.LocaleDateOrder = 1;
  records.AppSettings.LocaleDateSeparator = QStringLiteral("/");
  setup.ReadMeterInformation();
  EXPECT_EQ(Commands(), Join({{"c", "V", "ti", "Pi", "Qi"}, MemoryTestFrames(), {"a"}}));
  EXPECT_EQ(view.Label(SetupLabel::Ver), "2.00");
  EXPECT_EQ(view.Label(SetupLabel::MeterTime), "05/03/24  14:07:09");
  EXPECT_EQ(view.Label(SetupLabel::DataSets), "3");
  EXPECT_EQ(view.Label(SetupLabel::Int), "00:02(mm:ss)");
  EXPECT_EQ(view.Label(SetupLabel::MemoryAvailable), "15936");
  EXPECT_EQ(view.Label(SetupLabel::MemTest), "OK");
  EXPECT_TRUE(view.Messages.isEmpty());
  EXPECT_EQ(Events, (Names{"timer off", "timer on", "a"}));
  ExpectLinkGivenBack();

  // Another firmware, another date order, a memory full to the last address.
  Version = 100;
  records.AppSettings.LocaleDateOrder = 3;
  records.AppSettings.LocaleDateSeparator = QStringLiteral("-");
  InformationBlock[11] = 0x00;
  InformationBlock[12] = 0xFB;
  InformationBlock[13] = 0x00;  // 64256
  setup.ReadMeterInformation();
  EXPECT_EQ(view.Label(SetupLabel::Ver), "1.00");
  EXPECT_EQ(view.Label(SetupLabel::MeterTime), "24-03-05  14:07:09");
  EXPECT_EQ(view.Label(SetupLabel::MemoryAvailable), "0");
}

TEST_F(SetupTest, ReadStopsSilentlyWhereAReplyFailsAndKeepsWhatItShowed) {
  AnswerLikeTheMeter();
  view.Labels = {{SetupLabel::Ver, "old version"},   {SetupLabel::MeterTime, "old time"},
                 {SetupLabel::Int, "old interval"},  {SetupLabel::MemoryAvailable, "old memory"},
                 {SetupLabel::DataSets, "old sets"}, {SetupLabel::MemTest, "old test"}};
  Deaf.insert("V");
  setup.ReadMeterInformation();
  EXPECT_EQ(Commands(), (Names{"c", "V", "a"}));
  for (SetupLabel emptied :
       {SetupLabel::MeterTime, SetupLabel::Int, SetupLabel::MemoryAvailable, SetupLabel::DataSets})
    EXPECT_EQ(view.Label(emptied), "");
  EXPECT_EQ(view.Label(SetupLabel::Ver), "old version");
  EXPECT_EQ(view.Label(SetupLabel::MemTest), "old test");
  EXPECT_TRUE(view.Messages.isEmpty());
  ExpectLinkGivenBack();
  // The wait for the version ended after its 2.5 s, with nothing read.
  const std::vector<WireEvent>& trace = devices.Trace();
  VirtualClock::Ms version = 0, closed = 0;
  for (const WireEvent& e : trace) {
    if (e.kind == WireEvent::Write && FrameName(e.bytes) == "V") version = e.time;
    if (e.kind == WireEvent::Close && version) closed = e.time;
  }
  EXPECT_GE(closed - version, 2500u);
  EXPECT_LT(closed - version, 2600u);

  // The information block short once: purged, 'Pi' asked again, the second block taken.
  Deaf.clear();
  ShortBlocks = 1;
  const int before = Count("Pi");
  setup.ReadMeterInformation();
  EXPECT_EQ(Count("Pi") - before, 2);
  EXPECT_EQ(view.Label(SetupLabel::DataSets), "3");
  EXPECT_EQ(view.Label(SetupLabel::MemTest), "OK");

  // Short every time: three requests, then the read ends.
  ShortBlocks = 3;
  setup.ReadMeterInformation();
  EXPECT_EQ(Count("Pi") - before, 2 + 3);
  EXPECT_EQ(view.Label(SetupLabel::DataSets), "");
  EXPECT_EQ(Commands().back(), "a");
  EXPECT_EQ(Commands()[Commands().size() - 2], "Pi");
  ExpectLinkGivenBack();
}

// ---- the memory test --------------------------------------------------------------------------------

class MemoryTest : public SetupTest {
 protected:
  MemoryTest() {
    mainPort.SetActive(false);
    ownPort.SetDeviceName(QStringLiteral("/dev/A"));
    ownPort.SetActive(true);
  }
  // Columns 1-11 of a grid row as hex text.
  std::string Row(int row) const {
    std::string text;
    for (int c = 1; c <= 11; ++c) text += (c > 1 ? " " : "") + view.Grid.Cell(c, row).toStdString();
    return text;
  }
  bool RowEmpty(int row) const {
    for (int c = 1; c < view.Grid.ColCount(); ++c)
      if (!view.Grid.Cell(c, row).isEmpty()) return false;
    return true;
  }
};

TEST_F(MemoryTest, AllCellsGoodLogsSevenWriteRepliesAndKeepsTheLastRowInView) {
  AnswerLikeTheMeter();
  view.Grid.SetCell(13, 1, QStringLiteral("stale"));
  ASSERT_TRUE(setup.TestMemory());
  ASSERT_EQ(view.Grid.RowCount(), 9);
  EXPECT_EQ(view.Grid.Cell(0, 1), "00");
  uint8_t cell = 0x8F;
  for (int row = 1; row <= 7; ++row, cell += 0x10) {
    EXPECT_EQ(Row(row), "02 77 45 00 " + HexByte(cell).toStdString() + " 00 96 00 00 03 96") << row;
    EXPECT_FALSE(view.Grid.Cell(12, row).isEmpty()) << row;  // the time the reply took
    EXPECT_EQ(view.Grid.Cell(0, row + 1), "");
  }
  EXPECT_TRUE(RowEmpty(8));
  EXPECT_EQ(Commands(), MemoryTestFrames());
  EXPECT_EQ(FramesNamed("rE").back(), "02 72 45 00 EF 00 00 00 00 03");
  ASSERT_LT(view.Grid.VisibleRowCount(), 8);  // the grid is too small for every row
  EXPECT_EQ(view.Grid.TopRow() + view.Grid.VisibleRowCount(), view.Grid.RowCount());
}

TEST_F(MemoryTest, StopsAtTheFirstBadCellOrWrongReply) {
  BadCells[0xAF] = 0;
  AnswerLikeTheMeter();
  EXPECT_FALSE(setup.TestMemory());
  EXPECT_EQ(view.Grid.RowCount(), 5);  // rows 1 to 3 logged, row 4 empty
  EXPECT_EQ(view.Grid.Cell(5, 3), "AF");
  EXPECT_TRUE(RowEmpty(4));
  EXPECT_EQ(FramesNamed("wE").size(), 3u);  // 0xBF never written

  // A write reply of 10 bytes: nothing logged for the cell.
  FakeDevice& shortReplies = devices.Add("B");
  shortReplies.On(Named("wE")).Reply(20, Echo);
  ownPort.SetActive(false);
  ownPort.SetDeviceName(shortReplies.Path());
  ownPort.SetActive(true);
  EXPECT_FALSE(setup.TestMemory());
  EXPECT_EQ(view.Grid.RowCount(), 2);
  EXPECT_EQ(view.Grid.Cell(0, 1), "00");
  EXPECT_TRUE(RowEmpty(1));
  EXPECT_EQ(shortReplies.Writes().size(), 1u);
  EXPECT_EQ(ownPort.PendingInputCount(), 0);  // what arrived was taken away
}

// ---- execute-all ------------------------------------------------------------------------------------

TEST_F(SetupTest, ExecuteAllSetsEverythingInOneTakeOverAndRestartsTheMeterOnce) {
  AnswerLikeTheMeter();
  InformationBlock[12] = 0x03;
  InformationBlock[13] = 0xFF;  // last address 1023
  view.Minutes = QStringLiteral("01");
  view.Seconds = QStringLiteral("60");
  setup.ExecuteAll();
  EXPECT_EQ(Commands(), Join({{"c"},
                              MemoryTestFrames(),
                              {"rtc", "clock", "int", "erase", "V", "ti", "Pi", "Qi"},
                              {"boot", "a"}}));
  EXPECT_EQ(FramesNamed("int"), Names{"02 69 6E 74 01 60 00 00 00 03"});
  EXPECT_EQ(view.Statuses, (QStringList{"Preparing to load .....", "開始設定電表時間", "設定記錄間隔",
                                        "清除記憶體", "開始測試記憶體"}));
  EXPECT_EQ(view.Label(SetupLabel::MemTest), "OK");
  EXPECT_EQ(view.Label(SetupLabel::Ver), "2.00");
  EXPECT_EQ(view.Label(SetupLabel::DataSets), "3");
  EXPECT_EQ(view.Label(SetupLabel::MemoryAvailable), "31616");
  EXPECT_TRUE(view.Messages.isEmpty());
  EXPECT_EQ(Events, (Names{"timer off", "status window freed", "a", "timer on"}));
  ExpectLinkGivenBack();
}

TEST_F(SetupTest, ExecuteAllEndsEarlyOnAnIntervalOutOfRangeOrAFailedTakeOver) {
  AnswerLikeTheMeter();
  const struct {
    const char* minutes;
    const char* seconds;
  } outOfRange[] = {{"02", "00"}, {"00", "00"}, {"00", "61"}, {"0a", "01"}};
  for (const auto& c : outOfRange) {
    SCOPED_TRACE(std::string(c.minutes) + ":" + c.seconds);
    const size_t before = meter.Writes().size();
    view.Minutes = QString::fromLatin1(c.minutes);
    view.Seconds = QString::fromLatin1(c.seconds);
    view.Messages.clear();
    setup.ExecuteAll();
    const Names commands = Commands();
    // The memory test and the clock were done; nothing was erased; 'boot' once at the end.
    EXPECT_EQ(Names(commands.begin() + static_cast<long>(before), commands.end()),
              Join({{"c"}, MemoryTestFrames(), {"rtc", "clock", "boot", "a"}}));
    EXPECT_EQ(view.Messages, QStringList{"設定失敗"});
    EXPECT_EQ(view.Statuses.back(), "設定記錄間隔");
    ExpectLinkGivenBack();
  }

  // The port cannot be taken over: the status window goes, the failure is shown, nothing is
  // written on the window's port, the main port is back with 'a'.
  const size_t before = meter.Writes().size();
  Events.clear();
  meter.SetOpens(false);
  view.OnCursorDefault = [this] { meter.SetOpens(true); };
  setup.ExecuteAll();
  const Names commands = Commands();
  EXPECT_EQ(Names(commands.begin() + static_cast<long>(before), commands.end()), Names{"a"});
  EXPECT_EQ(Events, (Names{"timer off", "status window freed", "message 設定失敗", "a", "timer on"}));
  ExpectLinkGivenBack();
}

// ---- errors and stops -------------------------------------------------------------------------------

TEST_F(SetupTest, AnErrorOfTheOwnPortIsShownThenTheLinkIsGivenBack) {
  // The meter goes away while a reply is awaited, and comes back once the error was seen.
  std::string vanishOn = "V";
  meter.On([&](const Bytes& w) { return FrameName(w) == vanishOn; }).Do([](FakeDevice& d) { d.Vanish(); });
  AnswerLikeTheMeter();
  OnErrorBox = [this] { meter.Reappear(); };
  setup.ReadMeterInformation();
  ASSERT_EQ(ErrorBoxes.size(), 1);
  EXPECT_TRUE(ErrorBoxes[0].contains(QStringLiteral("disconnected")));
  EXPECT_EQ(Events, (Names{"timer off", "error box " + ErrorBoxes[0].toStdString(), "timer on", "a"}));
  ExpectLinkGivenBack();

  // In execute-all: the status window goes first, and no failure message follows the error.
  Events.clear();
  ErrorBoxes.clear();
  vanishOn = "rtc";
  view.Minutes = QStringLiteral("01");
  setup.ExecuteAll();
  ASSERT_EQ(ErrorBoxes.size(), 1);
  EXPECT_EQ(Events, (Names{"timer off", "status window freed", "error box " + ErrorBoxes[0].toStdString(),
                           "a", "timer on"}));
  EXPECT_TRUE(view.Messages.isEmpty());
  ExpectLinkGivenBack();
}

TEST_F(SetupTest, AStopAskedForEndsTheCommandAtItsNextStepAndTheLinkIsGivenBack) {
  bool stop = false;
  setup.SetStopRequested([&] { return stop; });
  meter.On(Named("c")).Do([&](FakeDevice&) { stop = true; });
  AnswerLikeTheMeter();

  setup.ReadMeterInformation();
  EXPECT_EQ(Commands(), (Names{"c", "a"}));
  ExpectLinkGivenBack();

  stop = false;
  setup.ExecuteAll();
  EXPECT_EQ(Commands(), (Names{"c", "a", "c", "boot", "a"}));
  EXPECT_TRUE(view.Messages.isEmpty());
  EXPECT_TRUE(ErrorBoxes.isEmpty());
  ExpectLinkGivenBack();
}
