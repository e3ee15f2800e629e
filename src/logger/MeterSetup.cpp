#include "MeterSetup.h"

#include <exception>
#include <vector>

#include "DateTime.h"
#include "Errors.h"
#include "NumberFormat.h"
#include "StringGrid.h"

namespace {

constexpr int kTakeOverAttempts = 3;
constexpr int kSendAttempts = 3;
constexpr int kInformationAttempts = 3;
constexpr double kReplyWaitSeconds = 2.5;
constexpr double kMemoryReplyWaitSeconds = 1.5;
constexpr uint32_t kTakeOverPauseMs = 5000;
constexpr int kMemoryLogColumns = 12;  // bytes 0-10 in columns 1-11, the time in column 12

// A stop asked for from outside (the program is closing) ends the command at its next step.
class CommandStopped {};

// Waits without processing window messages until `done` holds for the count of waiting bytes or
// `seconds` have passed; gives the last count seen. Each round sleeps until one more byte waits,
// so a wait for an exact count that has been passed sleeps out its time rather than spinning.
template <class Done>
int WaitForInput(TComPort& port, Clock& clock, double seconds, Done done) {
  WallClockWait wait(clock, seconds / 86400.0);
  int count = port.PendingInputCount();
  while (!done(count) && !wait.Over()) {
    port.WaitForInput(count + 1, wait.RemainingMs());
    count = port.PendingInputCount();
  }
  return count;
}

// What the standard error box says for an error, as the handler guard would say it.
QString ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

void EmptyRowFrom(TStringGrid& grid, int row, int firstCol) {
  for (int c = firstCol; c < grid.ColCount(); ++c) grid.SetCell(c, row, QString());
}

}  // namespace

MeterSetup::MeterSetup(TComPort& ownPort, const MainPort& main, const TAppSettings& settings, SetupView& view)
    : own_(ownPort), main_(main), clock_(main.Time), settings_(settings), view_(view) {}

// ---- the pieces ---------------------------------------------------------------------------------

void MeterSetup::Pause(uint32_t ms) {
  Delay(clock_, ms);
  if (stopRequested_ && stopRequested_()) throw CommandStopped();
}

void MeterSetup::Write(const TCommandFrame& frame) { WriteCommandFrame(own_, frame); }

void MeterSetup::PurgeBoth() {
  own_.PurgeInput();
  own_.PurgeOutput();
}

void MeterSetup::PausePurgePause() {
  Pause(100);
  PurgeBoth();
  Pause(100);
}

void MeterSetup::ReadWaiting(uint8_t* buffer, int n) { own_.Read(buffer, n); }

TakeOverPlan MeterSetup::PlanFor(GiveBackOrder order) {
  // Every step runs on every way out, its errors ignored: the link must never be left dead.
  std::vector<GiveBack> steps;
  if (order == GiveBackOrder::RestartMeterFirst) {
    steps.push_back({GiveBackStep::Call, GiveBack::When::AnyWayOut, [this] {
                       Delay(clock_, 100);
                       if (own_.Active()) IgnoringPortErrors([&] { Write(LetterFrame("boot")); });
                       Delay(clock_, 100);
                       IgnoringPortErrors([&] { own_.SetActive(false); });
                       Delay(clock_, 300);
                     }});
  } else {
    steps.push_back({GiveBackStep::Call, GiveBack::When::AnyWayOut,
                     [this] { IgnoringPortErrors([&] { own_.SetActive(false); }); }});
  }
  steps.push_back({GiveBackStep::ReopenMainPort});
  if (order == GiveBackOrder::TimerThenStream) {
    steps.push_back({GiveBackStep::StartTimer});
    steps.push_back({GiveBackStep::StartStreaming});
  } else {
    steps.push_back({GiveBackStep::StartStreaming});
    steps.push_back({GiveBackStep::StartTimer});
  }
  return {IdleWaits::SetUp, TakeOverPlan::KeepHandler, std::move(steps), TakeOverPlan::CloseMainPort};
}

bool MeterSetup::TakeOverPort() {
  // The first attempt takes the port from the link: the timer stops, a receive run is waited
  // for, the main port closes. Another exchange holding the port refuses the take-over.
  if (!takeOver_) takeOver_.emplace(main_, PlanFor(order_));
  if (!takeOver_->Held()) return false;
  for (int attempt = 0; attempt < kTakeOverAttempts; ++attempt) {
    if (attempt > 0) {
      main_.Timer.SetTimerEnabled(false);
      WaitUntilIdle(clock_, main_.Link, IdleWaits::SetUp);
      IgnoringPortErrors([&] { main_.Port.SetActive(false); });
    }
    IgnoringPortErrors([&] {
      Pause(kTakeOverPauseMs);
      own_.SetDeviceName(main_.Port.DeviceName());
      own_.SetOnRxChar(nullptr);
      own_.SetActive(true);
    });
    if (own_.Active()) return true;
  }
  return false;
}

bool MeterSetup::SendVerified(TComPort& port, const uint8_t* frame, int length) {
  int waiting = 0;
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    port.Write(frame, length);
    // Nothing is purged between the attempts: a late echo still counts in the next one.
    waiting = WaitForInput(port, clock_, kReplyWaitSeconds, [length](int n) { return n >= length; });
    if (waiting == length) break;
  }
  if (waiting != length) return false;
  std::vector<uint8_t> echo(static_cast<size_t>(length));
  port.Read(echo.data(), length);
  for (int i = 0; i < length; ++i) {
    if (echo[static_cast<size_t>(i)] != frame[i]) return false;
  }
  return true;
}

bool MeterSetup::SendVerified(const TCommandFrame& frame) {
  return SendVerified(own_, frame.Bytes.data(), static_cast<int>(frame.Bytes.size()));
}

void MeterSetup::Opening() {
  Pause(100);
  Write(TCommandFrame::Command('c'));
  Pause(100);
  PurgeBoth();
}

bool MeterSetup::TestMemory() {
  TStringGrid& grid = view_.MemoryLog();
  grid.SetRowCount(2);
  EmptyRowFrom(grid, 1, 1);
  grid.SetCell(0, 1, QStringLiteral("00"));
  grid.Repaint();

  uint8_t address = kFirstTestCell;
  uint8_t reply[kMemoryReplyLength]{};
  for (int cell = 0; cell < kTestCellCount; ++cell) {
    own_.PurgeInput();
    Write(MemoryWriteFrame(address));
    const TDateTime written = clock_.Now();
    int waiting =
        WaitForInput(own_, clock_, kMemoryReplyWaitSeconds, [](int n) { return n >= kMemoryReplyLength; });
    const TDateTime took = clock_.Now() - written;
    if (waiting != kMemoryReplyLength) {
      std::vector<uint8_t> discarded(static_cast<size_t>(waiting > 0 ? waiting : 0));
      if (waiting > 0) ReadWaiting(discarded.data(), waiting);
      return false;
    }
    ReadWaiting(reply, kMemoryReplyLength);

    const int row = grid.RowCount() - 1;
    for (int i = 0; i < kMemoryReplyLength; ++i) grid.SetCell(1 + i, row, HexByte(reply[i]));
    grid.SetCell(kMemoryLogColumns, row, FormatLongTime(took));
    grid.SetRowCount(row + 2);
    EmptyRowFrom(grid, row + 1, 1);
    // Keep the newest (empty) row at the bottom of the view.
    const int visible = grid.VisibleRowCount();
    if (visible < grid.RowCount()) grid.SetTopRow(grid.RowCount() - visible);
    if (!MemoryReplyHoldsTestValue(reply)) return false;

    own_.PurgeInput();
    Write(MemoryReadFrame(address));
    waiting =
        WaitForInput(own_, clock_, kMemoryReplyWaitSeconds, [](int n) { return n >= kMemoryReplyLength; });
    if (waiting != kMemoryReplyLength) return false;
    ReadWaiting(reply, kMemoryReplyLength);
    if (!MemoryReplyHoldsTestValue(reply)) return false;

    address = static_cast<uint8_t>(address + kTestCellStep);
    Pause(100);
  }
  return true;
}

void MeterSetup::EmptyReadLabels() {
  for (SetupLabel label :
       {SetupLabel::MemoryAvailable, SetupLabel::MeterTime, SetupLabel::Int, SetupLabel::DataSets})
    view_.SetLabelText(label, QString());
}

bool MeterSetup::ReadVersion() {
  Write(TCommandFrame::Command('V'));
  // Only exactly a whole reply ends this wait; a longer one waits out the time.
  const int waiting =
      WaitForInput(own_, clock_, kReplyWaitSeconds, [](int n) { return n == kVersionReplyLength; });
  if (waiting != kVersionReplyLength) return false;
  uint8_t reply[kVersionReplyLength]{};
  ReadWaiting(reply, kVersionReplyLength);
  view_.SetLabelText(SetupLabel::Ver, FirmwareVersionText(reply));
  return true;
}

bool MeterSetup::ReadMeterClock() {
  Write(LetterFrame("ti"));
  const int waiting =
      WaitForInput(own_, clock_, kReplyWaitSeconds, [](int n) { return n == kMeterClockReplyLength; });
  if (waiting != kMeterClockReplyLength) return false;
  uint8_t reply[kMeterClockReplyLength]{};
  ReadWaiting(reply, kMeterClockReplyLength);
  view_.SetLabelText(SetupLabel::MeterTime,
                     MeterClockText(reply, settings_.LocaleDateOrder, settings_.LocaleDateSeparator));
  return true;
}

bool MeterSetup::AwaitInformationBlock() {
  for (int attempt = 0; attempt < kInformationAttempts; ++attempt) {
    const int waiting =
        WaitForInput(own_, clock_, kReplyWaitSeconds, [](int n) { return n >= kInformationBlockLength; });
    if (waiting == kInformationBlockLength) return true;
    if (attempt + 1 < kInformationAttempts) {
      own_.PurgeInput();
      SendVerified(LetterFrame("Pi"));  // asked again; only the block that follows matters
    }
  }
  return false;
}

bool MeterSetup::ReadInformationBlock(int freeMemoryDivisor) {
  if (!SendVerified(LetterFrame("Pi"))) return false;
  if (!AwaitInformationBlock()) return false;
  uint8_t block[kInformationBlockLength]{};
  ReadWaiting(block, kInformationBlockLength);
  const MeterInformation info = ::ReadInformationBlock(block);
  view_.SetLabelText(SetupLabel::DataSets, QString::number(info.DataSets));
  view_.SetLabelText(SetupLabel::Int, IntervalText(info));
  Write(LetterFrame("Qi"));
  Pause(100);
  own_.PurgeInput();
  view_.SetLabelText(SetupLabel::MemoryAvailable,
                     QString::number(FreeMemory(info.LastAddress, freeMemoryDivisor)));
  return true;
}

QString MeterSetup::ClockMessage(const TCommandFrame& clockFrame) const {
  const auto& b = clockFrame.Bytes;
  return QStringLiteral("Meter time updated successfully \n") + QStringLiteral("Today is Day ") +
         HexByte(b[3]) + QStringLiteral(" of Month ") + HexByte(b[2]) + QStringLiteral(" of Year 20") +
         HexByte(b[1]) + QStringLiteral("\n") + QStringLiteral("The time is Second") + HexByte(b[6]) +
         QStringLiteral(" of Minute ") + HexByte(b[5]) + QStringLiteral(" of Hour ") + HexByte(b[4]);
}

// ---- running a command --------------------------------------------------------------------------

void MeterSetup::RunCommand(GiveBackOrder order, const std::function<void()>& body) {
  order_ = order;
  view_.SetHourglassCursor(true);
  try {
    body();
  } catch (const CommandStopped&) {
  } catch (const EAbort&) {
  } catch (...) {
    view_.SetHourglassCursor(false);
    ShowErrorBox(ErrorText(std::current_exception()));
  }
  view_.SetHourglassCursor(false);
  GiveBackPort();
}

void MeterSetup::GiveBackPort() {
  if (!takeOver_) return;
  // A main port that did not reopen stays closed: the 'a' written to it is a silent abort, and
  // the timer starts all the same. No frame arrives on a closed port and the watchdog sends
  // nothing on one: after its ticks without frames it reports the link lost ("No Connection"),
  // and the link comes back only when a port is chosen in the toolbar's port box, which opens it.
  IgnoringPortErrors([&] { takeOver_->Finish(); });
  takeOver_.reset();
}

void MeterSetup::SetMeterClock() {
  RunCommand(GiveBackOrder::StreamThenTimer, [&] {
    bool ok = false;
    TCommandFrame clockFrame;
    if (TakeOverPort()) {
      Opening();
      Pause(100);
      if (SendVerified(LetterFrame("rtc"))) {
        Pause(100);
        clockFrame = ClockValueFrame(clock_.Now());
        ok = SendVerified(clockFrame);
      }
    }
    view_.SetHourglassCursor(false);
    view_.ShowMessage(ok ? ClockMessage(clockFrame) : QStringLiteral("Meter time updated fail"));
  });
}

void MeterSetup::SetRecordingInterval() {
  const QString minutes = view_.IntervalMinutesText();
  const QString seconds = view_.IntervalSecondsText();
  try {
    StrToInt(minutes);
    StrToInt(seconds);
  } catch (const EConvertError&) {
    view_.ShowMessage(QStringLiteral("Invalid Input"));
    return;
  }
  const TCommandFrame frame = IntervalFrame(BcdFromDigits(minutes), BcdFromDigits(seconds));
  RunCommand(GiveBackOrder::TimerThenStream, [&] {
    bool ok = false;
    if (TakeOverPort()) {
      Opening();
      ok = SendVerified(frame);
      if (ok) {
        Pause(100);
        Write(LetterFrame("boot"));
      }
    }
    view_.SetHourglassCursor(false);
    view_.ShowMessage(ok ? QStringLiteral("Recording Interval Setup Successfully")
                         : QStringLiteral("Recording Interval Setup Fail"));
  });
}

void MeterSetup::EraseMemory() {
  RunCommand(GiveBackOrder::TimerThenStream, [&] {
    const bool ok = TakeOverPort();
    if (ok) {
      Opening();
      Write(LetterFrame("erase"));
      Pause(2500);
      Write(LetterFrame("boot"));
    }
    view_.SetHourglassCursor(false);
    view_.ShowMessage(ok ? QStringLiteral("Memory erased successfully")
                         : QStringLiteral("Memory erased fail"));
  });
}

void MeterSetup::ReadMeterInformation() {
  EmptyReadLabels();
  RunCommand(GiveBackOrder::TimerThenStream, [&] {
    if (!TakeOverPort()) return;
    Opening();
    if (!ReadVersion() || !ReadMeterClock() || !ReadInformationBlock(4)) return;
    Pause(1500);
    view_.SetLabelText(SetupLabel::MemTest, TestMemory() ? QStringLiteral("OK") : QStringLiteral("False"));
  });
}

void MeterSetup::ExecuteAll() {
  order_ = GiveBackOrder::RestartMeterFirst;
  bool result = true;
  bool reportFailure = true;
  view_.ShowStatusWindow();
  bool statusShown = true;
  auto freeStatus = [&] {
    if (statusShown) view_.FreeStatusWindow();
    statusShown = false;
  };
  view_.SetHourglassCursor(true);
  try {
    ExecuteAllSteps(result);
  } catch (const CommandStopped&) {
    result = false;
    reportFailure = false;
  } catch (const EAbort&) {
    result = false;
  } catch (...) {
    freeStatus();
    view_.SetHourglassCursor(false);
    ShowErrorBox(ErrorText(std::current_exception()));
    result = false;
    reportFailure = false;  // the error box has said it
  }

  freeStatus();
  view_.SetHourglassCursor(false);
  if (!result && reportFailure) view_.ShowMessage(QStringLiteral("設定失敗"));
  // The meter restarts once, here, whether or not the steps succeeded.
  GiveBackPort();
}

void MeterSetup::ExecuteAllSteps(bool& result) {
  if (!TakeOverPort()) {
    result = false;
    return;
  }
  Opening();
  Pause(1500);
  // The sequence goes on whatever the cells did.
  view_.SetLabelText(SetupLabel::MemTest, TestMemory() ? QStringLiteral("OK") : QStringLiteral("False"));

  view_.SetStatusText(QStringLiteral("開始設定電表時間"));
  PausePurgePause();
  if (!SendVerified(LetterFrame("rtc"))) {
    result = false;
    return;
  }
  Pause(100);
  // A clock that did not take still lets the interval fields be checked before the sequence ends.
  result = SendVerified(ClockValueFrame(clock_.Now()));

  view_.SetStatusText(QStringLiteral("設定記錄間隔"));
  const QString minutesText = view_.IntervalMinutesText();
  const QString secondsText = view_.IntervalSecondsText();
  try {
    const int minutes = StrToInt(minutesText);
    const int seconds = StrToInt(secondsText);
    if (minutes > 1 || seconds > 60 || (minutes == 0 && seconds == 0)) result = false;
  } catch (const EConvertError&) {
    result = false;
  }
  if (!result) return;
  const TCommandFrame interval = IntervalFrame(BcdFromDigits(minutesText), BcdFromDigits(secondsText));
  PausePurgePause();
  if (!SendVerified(interval)) {
    result = false;
    return;
  }

  view_.SetStatusText(QStringLiteral("清除記憶體"));
  PausePurgePause();
  Write(LetterFrame("erase"));
  Pause(2500);

  view_.SetStatusText(QStringLiteral("開始測試記憶體"));
  EmptyReadLabels();
  PausePurgePause();
  if (!ReadVersion()) {
    result = false;
    return;
  }
  PausePurgePause();
  if (!ReadMeterClock() || !ReadInformationBlock(2)) result = false;
}
