#pragma once
// The meter set-up commands: setting the meter's clock and recording interval, erasing its memory,
// reading its firmware version, clock and memory use, the memory cells' test, and execute-all,
// which does all of these in one go.
//
// For each command the set-up window takes the serial port from the meter link: the link's timer
// stops, the main port closes and the window's own port opens on the same device; at the end the
// own port closes, the main port reopens and the meter is told to stream again. The commands work
// on the window's port, the clock and the shared records, and show what they find through the
// narrow SetupView; they never touch a widget.
//
// The own port has no error handler, so its errors arrive as EComError. Whatever ends a command —
// a failed reply, an error of either port, a stop asked for from outside — the link is given back:
// the main port reopened where it can be, the timer running, the cursor restored and the status
// window gone. An error is shown in the standard error box before that.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "Clock.h"
#include "ComPort.h"
#include "PortTakeOver.h"
#include "SetupFrames.h"
#include "SharedRecords.h"

class TStringGrid;

// The value labels of the set-up window.
enum class SetupLabel { Ver, MeterTime, Int, MemoryAvailable, DataSets, MemTest };

// What the commands show and read in the set-up window.
class SetupView {
 public:
  virtual ~SetupView() = default;

  virtual void SetLabelText(SetupLabel label, const QString& text) = 0;
  // The interval fields: minutes (edtInt1) and seconds (edtInt2).
  virtual QString IntervalMinutesText() const = 0;
  virtual QString IntervalSecondsText() const = 0;
  // The memory test's log (Grid1).
  virtual TStringGrid& MemoryLog() = 0;
  virtual void ShowMessage(const QString& text) = 0;
  virtual void SetHourglassCursor(bool on) = 0;

  // Execute-all's status window: shown with its first text, then each step's text; freed at the end.
  virtual void ShowStatusWindow() = 0;
  virtual void SetStatusText(const QString& text) = 0;
  virtual void FreeStatusWindow() = 0;
};

class MeterSetup {
 public:
  // `ownPort` is the window's port object; `main` the meter link's port, timer and state.
  MeterSetup(TComPort& ownPort, const MainPort& main, const TAppSettings& settings, SetupView& view);

  // Asked after every pause: true ends the command at that step (its closing steps still run).
  void SetStopRequested(std::function<bool()> stopRequested) { stopRequested_ = std::move(stopRequested); }

  // The four single commands and execute-all; each runs from the take-over to the closing steps.
  void SetMeterClock();
  void SetRecordingInterval();
  void EraseMemory();
  void ReadMeterInformation();
  void ExecuteAll();

  // The pieces the commands are made of; public for the window and for tests. The port taken
  // over stays with the window until the command that took it gives it back; the memory test
  // and SendVerified run only while the port is held.
  bool TakeOverPort();
  // Writes `length` bytes of `frame` up to three times until exactly `length` bytes wait within
  // 2.5 s, then requires them to be the frame's echo.
  bool SendVerified(TComPort& port, const uint8_t* frame, int length);
  // Writes 150 into seven cells and reads each back, logging every write's reply.
  bool TestMemory();

 private:
  // How the link gets the port back: after the window's port is closed and the main port
  // reopened, the clock command writes 'a' before it starts the timer, the others start the timer
  // first; execute-all restarts the meter on the window's port before all that.
  enum class GiveBackOrder { StreamThenTimer, TimerThenStream, RestartMeterFirst };
  TakeOverPlan PlanFor(GiveBackOrder order);

  // Runs one command: hourglass, `body` (which restores the cursor before its message), then the
  // closing steps in `order`. An error shows the standard error box first; a stop request ends
  // `body` quietly.
  void RunCommand(GiveBackOrder order, const std::function<void()>& body);
  void GiveBackPort();
  void Opening();
  void Pause(uint32_t ms);
  void PurgeBoth();
  // Execute-all's way into each step: a pause, both queues purged, a pause.
  void PausePurgePause();
  // Execute-all from the take-over to the last reading; `result` false when it must report failure.
  void ExecuteAllSteps(bool& result);
  void Write(const TCommandFrame& frame);
  // The version, the meter's clock and the information block, shared by the read command and
  // execute-all; false when a reply did not come as it must. `freeMemoryDivisor` is 4 or 2.
  bool ReadVersion();
  bool ReadMeterClock();
  bool ReadInformationBlock(int freeMemoryDivisor);
  bool AwaitInformationBlock();
  void EmptyReadLabels();
  bool SendVerified(const TCommandFrame& frame);
  // Reads `n` bytes already waiting into `buffer`.
  void ReadWaiting(uint8_t* buffer, int n);
  QString ClockMessage(const TCommandFrame& clockFrame) const;

  TComPort& own_;
  MainPort main_;
  Clock& clock_;
  const TAppSettings& settings_;
  SetupView& view_;
  std::function<bool()> stopRequested_;
  GiveBackOrder order_ = GiveBackOrder::TimerThenStream;  // of the command under way
  std::optional<PortTakeOver> takeOver_;
};
