#pragma once
// The set-up commands on virtual time: a fake meter on device "A" that answers the set-up
// commands as the meter does, the main port open on it as the link leaves it, the window's own
// port, the link's timer and a recording view. One event log keeps the order of what the link
// side saw: the timer switched, 'a' written, messages shown.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Errors.h"
#include "FakeComPort.h"
#include "LinkInterfaces.h"
#include "MeterSetup.h"
#include "PortTakeOver.h"
#include "SetupFrames.h"
#include "SharedRecords.h"
#include "StringGrid.h"
#include "TestApp.h"
#include "VirtualClock.h"

class RecordingSetupView final : public SetupView {
 public:
  explicit RecordingSetupView(std::vector<std::string>& events) : events_(events) {
    Grid.SetColCount(14);
    Grid.SetRowCount(5);
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    Grid.SetDefaultColWidth(32);
    Grid.SetDefaultRowHeight(16);
    Grid.resize(529, 145);
    Grid.show();  // scrolling needs a laid-out view
  }

  void SetLabelText(SetupLabel label, const QString& text) override { Labels[label] = text; }
  QString IntervalMinutesText() const override { return Minutes; }
  QString IntervalSecondsText() const override { return Seconds; }
  TStringGrid& MemoryLog() override { return Grid; }
  void ShowMessage(const QString& text) override {
    Messages << text;
    events_.push_back("message " + text.toStdString());
    if (OnMessage) OnMessage();
  }
  void SetHourglassCursor(bool on) override {
    Hourglass = on;
    if (!on && OnCursorDefault) OnCursorDefault();
  }
  void ShowStatusWindow() override {
    StatusOpen = true;
    Statuses << QStringLiteral("Preparing to load .....");
  }
  void SetStatusText(const QString& text) override {
    if (StatusOpen) Statuses << text;
  }
  void FreeStatusWindow() override {
    StatusOpen = false;
    events_.push_back("status window freed");
  }

  QString Label(SetupLabel label) const { return Labels.count(label) ? Labels.at(label) : QString(); }

  std::map<SetupLabel, QString> Labels;
  QString Minutes = QStringLiteral("00");
  QString Seconds = QStringLiteral("02");
  TStringGrid Grid;
  QStringList Messages;
  QStringList Statuses;
  bool StatusOpen = false;
  bool Hourglass = false;
  std::function<void()> OnMessage;
  std::function<void()> OnCursorDefault;

 private:
  std::vector<std::string>& events_;
};

// The receive handler stays attached through a set-up command: any binding change is a fault.
class UntouchedReceiver final : public ReceiveBinding {
 public:
  void AttachReceiveHandler() override { ++Changes; }
  void DetachReceiveHandler() override { ++Changes; }
  int Changes = 0;
};

class RecordingTimer final : public LinkTimer {
 public:
  explicit RecordingTimer(std::vector<std::string>& events) : events_(events) {}
  void SetTimerEnabled(bool enabled) override {
    if (enabled != Enabled) events_.push_back(enabled ? "timer on" : "timer off");
    Enabled = enabled;
  }
  int TimerInterval() const override { return 1000; }
  void SetTimerInterval(int) override {}
  bool Enabled = true;

 private:
  std::vector<std::string>& events_;
};

// The name of a frame the program wrote: the set-up command whose letters open it ("rtc", "wE"),
// "clock" for any other frame (the clock value frame: its year must not read as a command letter,
// as 2056 would), "?" for bytes that are no frame.
inline std::string FrameName(const Bytes& w) {
  if (w.size() != 10 || w[0] != 0x02 || w[9] != 0x03) return "?";
  static const char* const known[] = {"erase", "boot", "rtc", "int", "Pi", "Qi",
                                      "ti",    "wE",   "rE",  "V",   "c",  "a"};
  for (const char* k : known) {
    const std::string name(k);
    if (std::equal(name.begin(), name.end(), w.begin() + 1)) return name;
  }
  return "clock";
}

// The frames of a memory test that wrote and read back `cells` cells, as the commands' traces show it.
inline std::vector<std::string> MemoryTestFrames(int cells = kTestCellCount) {
  std::vector<std::string> names;
  for (int i = 0; i < cells; ++i) {
    names.push_back("wE");
    names.push_back("rE");
  }
  return names;
}

// Lists of frame names one after the other.
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The grid and the shared records' pictures need the application object before anything else.
class SetupTest : public ::testing::Test, private WithTestApp {
 protected:
  SetupTest() {
    previousErrorBox_ = SetErrorBoxHandler([this](const QString& message) {
      ErrorBoxes << message;
      Events.push_back("error box " + message.toStdString());
      if (OnErrorBox) OnErrorBox();
    });
    mainPort.SetOnError([](TComPort&, const EComError&, TComAction& action) { action = caAbort; });
    mainPort.SetDeviceName(QStringLiteral("/dev/A"));
    mainPort.SetActive(true);
    ownPort.SetDeviceName(QStringLiteral("COM1"));
    InformationBlock[10] = 0x03;
    InformationBlock[12] = 0x01;
    InformationBlock[13] = 0xFF;
    InformationBlock[15] = 0x02;
    devices.ClearTrace();
  }
  ~SetupTest() override { SetErrorBoxHandler(std::move(previousErrorBox_)); }

  // The meter's answers: echoes of the verified frames, the version, its clock, the information
  // block after the echo of 'Pi', and the memory cells. Rules a test adds before this come first.
  void AnswerLikeTheMeter() {
    auto named = [this](const char* name) {
      return [this, name](const Bytes& w) { return FrameName(w) == name && !Deaf.count(name); };
    };
    auto echo = [](const Bytes& w) { return w; };
    meter.On(named("a")).Do([this](FakeDevice&) { Events.push_back("a"); });
    meter.On(named("rtc")).Reply(20, echo);
    meter.On(named("int")).Reply(20, echo);
    meter.On(named("V")).Reply(20, [this](const Bytes&) {
      Bytes reply(11, 0x30);
      reply[10] = Version;
      return reply;
    });
    meter.On(named("ti")).Reply(20, [this](const Bytes&) { return MeterClock; });
    meter.On(named("Pi")).Reply(20, echo).Reply(120, [this](const Bytes&) {
      if (ShortBlocks == 0) return InformationBlock;
      --ShortBlocks;
      return Bytes(InformationBlock.begin(), InformationBlock.end() - 1);
    });
    meter.On(named("wE")).Reply(20, [this](const Bytes& w) {
      Bytes reply = w;
      if (!BadCells.count(w[4])) Cells[w[4]] = w[6];
      reply.push_back(w[6]);
      return reply;
    });
    meter.On(named("rE")).Reply(20, [this](const Bytes& w) {
      Bytes reply = w;
      reply.push_back(BadCells.count(w[4]) ? BadCells[w[4]] : Cells[w[4]]);
      return reply;
    });
    meter.On(named("clock")).Reply(20, echo);
  }

  // The names of every frame the meter received, in order.
  std::vector<std::string> Commands() const {
    std::vector<std::string> names;
    for (const Bytes& w : meter.Writes()) names.push_back(FrameName(w));
    return names;
  }
  // The frames written of one name.
  std::vector<std::string> FramesNamed(const std::string& name) const {
    std::vector<std::string> frames;
    for (const Bytes& w : meter.Writes())
      if (FrameName(w) == name) frames.push_back(ToHex(w));
    return frames;
  }
  int Count(const std::string& name) const { return static_cast<int>(FramesNamed(name).size()); }

  // The link as the set-up window must leave it: main port open, the timer running, the window's
  // port closed, the cursor back, no status window.
  void ExpectLinkGivenBack() {
    EXPECT_TRUE(mainPort.Active());
    EXPECT_TRUE(timer.Enabled);
    EXPECT_FALSE(ownPort.Active());
    EXPECT_FALSE(view.Hourglass);
    EXPECT_FALSE(view.StatusOpen);
    EXPECT_FALSE(records.MeterLink.PortTakenOver);
    EXPECT_EQ(receiver.Changes, 0);
  }

  std::vector<std::string> Events;
  VirtualClock clock{0, EncodeDateTime(2024, 3, 5, 14, 0, 0)};
  FakeDevices devices{clock};
  FakeDevice& meter = devices.Add("A");
  FakeComPort mainPort{clock, devices};
  FakeComPort ownPort{clock, devices};
  TSharedRecords records;
  RecordingTimer timer{Events};
  RecordingSetupView view{Events};
  UntouchedReceiver receiver;
  MeterSetup setup{ownPort, MainPort{mainPort, clock, records.MeterLink, receiver, timer},
                   records.AppSettings, view};

  uint8_t Version = 200;
  Bytes MeterClock = Hex("24 00 03 05 14 07 09 00");
  Bytes InformationBlock = Bytes(kInformationBlockLength, 0x00);
  std::map<uint8_t, uint8_t> Cells;
  std::map<uint8_t, uint8_t> BadCells;  // cell -> the value it always reads back
  std::set<std::string> Deaf;           // commands the meter does not answer
  int ShortBlocks = 0;                  // information blocks sent one byte short
  QStringList ErrorBoxes;
  std::function<void()> OnErrorBox;

 private:
  ErrorBoxHandler previousErrorBox_;
};
