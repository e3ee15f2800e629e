#pragma once
// The simulated meter on a pseudo-terminal. It owns the master side, runs on its own thread and
// answers whatever the program writes to the slave side, so an in-process test can drive the
// program's port on the test thread while the meter answers.
//
// What a real line does and a pseudo-terminal would not, it does by hand: it discards its output
// while the program's side is closed (a pty would keep the bytes for the next open), and it can
// pace the line at 9600 baud 8N1 (about 1.04 ms a byte) in both directions: its own bytes go out
// no faster, and it answers a command frame only once the frame's ten bytes would have arrived.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MeterModel.h"

namespace kv527sim {

struct SimConfig {
  MeterSettings meter;
  int framePeriodMs = 1000;  // live frames while streaming; 0: only on EmitFrames()
  bool pace = false;         // pace the line at 9600 baud, both ways
  std::string linkPath;      // when set, a symlink to the slave device made here and removed on Stop
  // Called on the meter's thread for every line of its trace (commands heard, bytes sent).
  std::function<void(const std::string&)> trace;
};

// One record of the wire log: when (ms since Start), what, and the bytes.
struct WireRecord {
  double ms = 0;
  std::string what;
  Bytes bytes;
};

struct SimStatus {
  bool running = false;
  bool programOpen = false;  // the slave side is open
  bool hungUp = false;
  bool muted = false;
  bool streaming = false;
  bool downloading = false;
  int framesSent = 0;       // live frames written to the line
  int framesDiscarded = 0;  // live frames dropped: program's side closed, or the meter silent
  int acks = 0;             // 'X' received
  int missingAcks = 0;      // live frames not acknowledged before the next one went out
  // Live frames still waiting for their 'X', each 'X' answering the oldest. A late answer (a busy
  // program) still counts; a frame the program may have thrown away unread does not (see below).
  int unacknowledged = 0;
  // Live frames the program may have thrown away unread: those waiting when it sent a command
  // other than 'X' (it takes the port over and purges its input before it listens again), and
  // those sent after that command and before its next 'X'.
  int framesDuringExchanges = 0;
  int blocksSent = 0;                   // download blocks written, resends included
  int pendingOutput = 0;                // emissions queued, not yet written or dropped
  int blockedWrites = 0;                // writes refused because the program left the line full
  std::map<std::string, int> commands;  // command name → times received
};

class SimulatedMeter {
 public:
  explicit SimulatedMeter(SimConfig config);
  ~SimulatedMeter();
  SimulatedMeter(const SimulatedMeter&) = delete;
  SimulatedMeter& operator=(const SimulatedMeter&) = delete;

  // Opens the pseudo-terminal, makes the symlink and starts the meter's thread.
  bool Start(std::string* error = nullptr);
  // Stops the thread, closes the line and removes the symlink. Safe to call more than once.
  void Stop();
  // The slave device the program opens.
  std::string SlavePath() const { return slavePath_; }

  // Controls, safe from any thread while the meter runs.
  void EmitFrames(int count);  // live frames now, while streaming (for framePeriodMs 0)
  void SetMuted(bool muted);   // a silent meter sends nothing at all
  void HangUp();               // closes the line now, as a pulled cable would
  void SetScript(std::vector<LiveSample> script, bool loop = false);

  // Observation, safe from any thread.
  SimStatus Status() const;
  std::vector<WireRecord> Received() const;  // every command frame heard, in order
  std::vector<WireRecord> Sent() const;      // everything written to the line, in order
  CivilTime MeterClock() const;
  std::array<uint8_t, 2> RecordingInterval() const;  // BCD minutes and seconds
  Bytes Memory() const;
  uint8_t Cell(uint8_t address) const;

  // Waits, at most `timeoutMs`, until `done` holds; true when it did.
  bool WaitUntil(const std::function<bool(const SimStatus&)>& done, int timeoutMs) const;
  bool WaitFramesSent(int count, int timeoutMs) const;
  // Until the command `name` has been received `count` times in all.
  bool WaitCommand(const std::string& name, int count, int timeoutMs) const;

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Bytes bytes;
    std::string what;
    Clock::time_point notBefore;
    bool liveFrame = false;
    bool hangUpAfter = false;
    int muteAfterMs = 0;
    size_t written = 0;
  };

  void Run();
  void Wake();
  void Queue(std::vector<Emission> emissions, Clock::time_point now);
  void ReadCommands(Clock::time_point now);
  void WriteDue(Clock::time_point now);
  void Finished(const Pending& p, bool delivered, Clock::time_point now);
  void ProgramClosed(Clock::time_point now);
  void CloseLine();
  bool CheckProgramOpen();
  bool Muted(Clock::time_point now) const;
  double Ms(Clock::time_point t) const;
  void Trace(const std::string& line);
  Clock::time_point NextDeadline(Clock::time_point now) const;

  SimConfig config_;
  MeterModel model_;
  std::string slavePath_;
  int master_ = -1;
  int wakeFd_[2] = {-1, -1};
  std::thread thread_;
  bool stop_ = false;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  SimStatus status_;
  std::vector<WireRecord> received_, sent_;
  std::deque<Pending> queue_;
  CommandSplitter splitter_;
  Clock::time_point start_, nextFrame_, mutedUntil_, lineFreeAt_;
  Clock::time_point inputFreeAt_;  // when the program's last frame has come in whole, on a paced line
  bool pendingAck_ = false;
  bool inExchange_ = false;  // the program sent a command other than 'X' and no 'X' since
  int framesToEmit_ = 0;
  bool hangUpRequested_ = false;
  bool hangUpArmed_ = false;
  Clock::time_point hangUpAt_;
  bool runtimeMuted_ = false;
  bool writeBlocked_ = false;  // the line is full: write again once the master reports room
};

}  // namespace kv527sim
