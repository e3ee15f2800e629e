// How the set-up commands fail: execute-all at each of its steps, the read command at each of its
// replies, and every command while another exchange holds the port. For each, what the window
// shows and what the link gets back, in the order the command gives it.
#include "SetupFixture.h"

namespace {
using Names = std::vector<std::string>;

const char* const kFailed = "設定失敗";
const char* const kOld = "old";

Names Times(int n, const std::string& name) { return Names(static_cast<size_t>(n), name); }

// The value labels as the window shows them, in one order: MemTest, Ver, MeterTime, DataSets,
// Int, MemoryAvailable.
constexpr SetupLabel kLabels[] = {SetupLabel::MemTest,  SetupLabel::Ver, SetupLabel::MeterTime,
                                  SetupLabel::DataSets, SetupLabel::Int, SetupLabel::MemoryAvailable};
using LabelTexts = std::vector<std::string>;

class SetupFailures : public SetupTest {
 protected:
  SetupFailures() {
    // Placed before the meter's usual answers, so it answers first while asked to.
    meter.On([this](const Bytes& w) { return ShortReads && FrameName(w) == "rE"; })
        .Reply(20, [](const Bytes& w) {
          return w;  // ten bytes where eleven are due
        });
    AnswerLikeTheMeter();
    records.AppSettings.LocaleDateOrder = 1;
    records.AppSettings.LocaleDateSeparator = QStringLiteral("/");
    view.Minutes = QStringLiteral("01");
    view.Seconds = QStringLiteral("30");
  }

  // A fresh start for the next case: the meter answers everything, every label reads "old".
  void NextCase() {
    Deaf.clear();
    BadCells.clear();
    Cells.clear();
    ShortBlocks = 0;
    ShortReads = false;
    Events.clear();
    view.Messages.clear();
    view.Statuses.clear();
    for (SetupLabel label : kLabels) view.Labels[label] = QString::fromLatin1(kOld);
    devices.ClearTrace();
    firstWrite_ = meter.Writes().size();
  }

  // The frames the meter received in this case.
  Names CaseCommands() const {
    const Names all = Commands();
    return Names(all.begin() + static_cast<long>(firstWrite_), all.end());
  }

  LabelTexts Labels() const {
    LabelTexts texts;
    for (SetupLabel label : kLabels) texts.push_back(view.Label(label).toStdString());
    return texts;
  }

  // What the wire saw from the window's 'boot' on: the window's port closed 0.1 s later, the main
  // port opened 0.3 s after that, then 'a' on it and nothing else.
  void ExpectMeterRestartedThenPortGivenBack() {
    const std::vector<WireEvent>& trace = devices.Trace();
    auto boot = std::find_if(trace.rbegin(), trace.rend(), [](const WireEvent& e) {
      return e.kind == WireEvent::Write && FrameName(e.bytes) == "boot";
    });
    ASSERT_NE(boot, trace.rend()) << ::testing::PrintToString(devices.TraceLines());
    const std::vector<WireEvent> tail(boot.base() - 1, trace.end());
    ASSERT_EQ(tail.size(), 4u) << ::testing::PrintToString(devices.TraceLines());
    EXPECT_EQ(tail[1].kind, WireEvent::Close);
    EXPECT_EQ(tail[2].kind, WireEvent::Open);
    EXPECT_EQ(tail[3].kind, WireEvent::Write);
    EXPECT_EQ(FrameName(tail[3].bytes), "a");
    EXPECT_GE(tail[1].time - tail[0].time, 100u);
    EXPECT_GE(tail[2].time - tail[1].time, 300u);
  }

  bool ShortReads = false;  // 'rE' answered with ten bytes

 private:
  size_t firstWrite_ = 0;
};

// Execute-all failing at each of its steps. A failed memory test only shows "False" and the
// sequence goes on; any other failure ends it where it happened with "設定失敗". Whatever the
// end, the status window goes first, then the message, then the meter is restarted on the
// window's port, the main port comes back with 'a' and the timer runs again; the receive handler
// is never touched.
TEST_F(SetupFailures, ExecuteAllAtEachFailingStep) {
  const Names cells = MemoryTestFrames();
  const QStringList allStatuses{"Preparing to load .....", "開始設定電表時間", "設定記錄間隔", "清除記憶體",
                                "開始測試記憶體"};
  const QStringList untilInterval = allStatuses.mid(0, 3);
  const std::string meterTime = "05/03/24  14:07:09";
  const std::string free = std::to_string(FreeMemory(0x0001FF, 2));
  struct Case {
    const char* what;
    std::function<void()> fault;
    Names commands;
    QStringList statuses;
    bool failed;
    LabelTexts labels;  // MemTest, Ver, MeterTime, DataSets, Int, MemoryAvailable
  };
  const Case cases[] = {
      {"a memory cell reads back wrong",
       [this] { BadCells[0xAF] = 0; },
       Join({{"c"},
             MemoryTestFrames(3),
             {"rtc", "clock", "int", "erase", "V", "ti", "Pi", "Qi", "boot", "a"}}),
       allStatuses,
       false,
       {"False", "2.00", meterTime, "3", "00:02(mm:ss)", free}},
      {"the clock's echo fails",
       [this] { Deaf.insert("clock"); },
       Join({{"c"}, cells, {"rtc"}, Times(3, "clock"), {"boot", "a"}}),
       untilInterval,
       true,
       {"OK", kOld, kOld, kOld, kOld, kOld}},
      {"the interval's echo fails",
       [this] { Deaf.insert("int"); },
       Join({{"c"}, cells, {"rtc", "clock"}, Times(3, "int"), {"boot", "a"}}),
       untilInterval,
       true,
       {"OK", kOld, kOld, kOld, kOld, kOld}},
      {"no version",
       [this] { Deaf.insert("V"); },
       Join({{"c"}, cells, {"rtc", "clock", "int", "erase", "V", "boot", "a"}}),
       allStatuses,
       true,
       {"OK", kOld, "", "", "", ""}},
      {"no meter clock",
       [this] { Deaf.insert("ti"); },
       Join({{"c"}, cells, {"rtc", "clock", "int", "erase", "V", "ti", "boot", "a"}}),
       allStatuses,
       true,
       {"OK", "2.00", "", "", "", ""}},
      {"no echo of the information request",
       [this] { Deaf.insert("Pi"); },
       Join({{"c"}, cells, {"rtc", "clock", "int", "erase", "V", "ti"}, Times(3, "Pi"), {"boot", "a"}}),
       allStatuses,
       true,
       {"OK", "2.00", meterTime, "", "", ""}},
      {"no whole information block",
       [this] { ShortBlocks = 3; },
       Join({{"c"}, cells, {"rtc", "clock", "int", "erase", "V", "ti"}, Times(3, "Pi"), {"boot", "a"}}),
       allStatuses,
       true,
       {"OK", "2.00", meterTime, "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    c.fault();
    setup.ExecuteAll();
    EXPECT_EQ(CaseCommands(), c.commands);
    EXPECT_EQ(view.Statuses, c.statuses);
    EXPECT_EQ(view.Messages, c.failed ? QStringList{QString::fromUtf8(kFailed)} : QStringList{});
    EXPECT_EQ(Labels(), c.labels);
    Names events{"timer off", "status window freed"};
    if (c.failed) events.push_back(std::string("message ") + kFailed);
    events.insert(events.end(), {"a", "timer on"});
    EXPECT_EQ(Events, events);
    ExpectMeterRestartedThenPortGivenBack();
    ExpectLinkGivenBack();
  }
}

// The read command stops silently at a reply that does not come as it must, keeping what it
// showed; a memory test that fails at a read-back shows "False" and leaves what arrived of that
// reply waiting, for the closing steps to discard with the port.
TEST_F(SetupFailures, ReadAtEachFailingReply) {
  const std::string meterTime = "05/03/24  14:07:09";
  const std::string free = std::to_string(FreeMemory(0x0001FF, 4));
  struct Case {
    const char* what;
    std::function<void()> fault;
    Names commands;
    LabelTexts labels;  // MemTest, Ver, MeterTime, DataSets, Int, MemoryAvailable
    int logRows;        // rows of the memory test's log; 0: no test ran
    int leftWaiting;    // bytes waiting on the window's port when the command ended
  };
  const Case cases[] = {
      {"no meter clock",
       [this] { Deaf.insert("ti"); },
       {"c", "V", "ti", "a"},
       {kOld, "2.00", "", "", "", ""},
       0,
       0},
      {"the information request unanswered three times",
       [this] { Deaf.insert("Pi"); },
       Join({{"c", "V", "ti"}, Times(3, "Pi"), {"a"}}),
       {kOld, "2.00", meterTime, "", "", ""},
       0,
       0},
      {"no read-back of the first cell",
       [this] { Deaf.insert("rE"); },
       {"c", "V", "ti", "Pi", "Qi", "wE", "rE", "a"},
       {"False", "2.00", meterTime, "3", "00:02(mm:ss)", free},
       3,
       0},
      {"a short read-back of the first cell",
       [this] { ShortReads = true; },
       {"c", "V", "ti", "Pi", "Qi", "wE", "rE", "a"},
       {"False", "2.00", meterTime, "3", "00:02(mm:ss)", free},
       3,
       10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NextCase();
    view.Grid.SetRowCount(5);
    c.fault();
    int waiting = -1;
    view.OnCursorDefault = [&] { waiting = ownPort.Active() ? ownPort.PendingInputCount() : -1; };
    setup.ReadMeterInformation();
    view.OnCursorDefault = nullptr;
    EXPECT_EQ(CaseCommands(), c.commands);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(view.Grid.RowCount(), c.logRows ? c.logRows : 5);
    if (c.logRows) {
      EXPECT_EQ(view.Grid.Cell(5, 1), "8F");
    }
    EXPECT_EQ(waiting, c.leftWaiting);
    EXPECT_TRUE(view.Messages.isEmpty());
    EXPECT_EQ(Events, (Names{"timer off", "timer on", "a"}));
    ExpectLinkGivenBack();
  }
}

// While another exchange holds the port every command is refused at once: the fail message where
// the command has one, nothing on the wire, and nothing given back that the other exchange took.
TEST_F(SetupFailures, EveryCommandIsRefusedWhileAnotherExchangeHoldsThePort) {
  PortTakeOver other(MainPort{mainPort, clock, records.MeterLink, receiver, timer},
                     TakeOverPlan{IdleWaits::None, TakeOverPlan::KeepHandler, {{GiveBackStep::StartTimer}}});
  ASSERT_TRUE(other.Held());
  const struct {
    void (MeterSetup::*command)();
    Names events;
  } cases[] = {
      {&MeterSetup::SetMeterClock, {"message Meter time updated fail"}},
      {&MeterSetup::SetRecordingInterval, {"message Recording Interval Setup Fail"}},
      {&MeterSetup::EraseMemory, {"message Memory erased fail"}},
      {&MeterSetup::ReadMeterInformation, {}},
      {&MeterSetup::ExecuteAll, {"status window freed", std::string("message ") + kFailed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.events.empty() ? "read" : c.events.back());
    NextCase();
    (setup.*c.command)();
    EXPECT_EQ(Events, c.events);
    EXPECT_TRUE(meter.Writes().empty());
    EXPECT_TRUE(devices.Trace().empty()) << ::testing::PrintToString(devices.TraceLines());
    EXPECT_TRUE(mainPort.Active());
    EXPECT_FALSE(ownPort.Active());
    EXPECT_FALSE(timer.Enabled);
    EXPECT_TRUE(records.MeterLink.PortTakenOver);
    EXPECT_FALSE(view.Hourglass);
    EXPECT_FALSE(view.StatusOpen);
  }
  other.Finish();
  EXPECT_TRUE(timer.Enabled);
  EXPECT_FALSE(records.MeterLink.PortTakenOver);
  EXPECT_EQ(receiver.Changes, 0);
}

}  // namespace
