#pragma once
// What the meter does: its readings, keys, clock, recording interval, memory, download and memory
// cells, and the faults a run may switch on. It turns each command frame into the bytes the meter
// sends back and produces the next live frame; the engine puts them on the wire.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "MemoryImage.h"
#include "MeterProtocol.h"
#include "Random.h"

namespace kv527sim {

// Chooses frames by their number (1 for the first live frame of the run): a list, or every n-th.
struct Pick {
  int every = 0;
  std::set<int> which;
  bool Matches(int n) const { return (every > 0 && n % every == 0) || which.count(n) > 0; }
  bool Empty() const { return every <= 0 && which.empty(); }
};

struct Faults {
  Pick junk;  // junk bytes before these frames
  Bytes junkBytes = {0xFF, 0x00, 0x55, 0xAA};
  Pick badEnd;       // these frames end in 0x04 instead of 0x03
  Pick badChecksum;  // these frames carry checksum + 1 (11-byte frames only)
  Pick split;        // these frames go out in two writes, splitGapMs apart
  int splitGapMs = 30;
  int silenceAfterFrame = 0;  // after this frame the meter sends nothing for silenceMs
  int silenceMs = 0;
  // Commands the meter does not hear: name ("K", "rtc", "clock" for the clock value frame, "Pi"...)
  // → how many more times (-1: always).
  std::map<std::string, int> noAnswer;
  std::map<int, int> badChecksumBlocks;  // block index → sends with a wrong checksum byte
  std::map<int, int> shortBlocks;        // block index → sends cut short (40 bytes, no checksum)
  std::map<int, uint8_t> badCells;       // cell address → the value it always reads back
  // Close the line after this many live frames (0: never), or after this download block went out;
  // the line goes dead then and closes when the program next writes (or a second later).
  int hangUpAfterFrames = 0;
  int hangUpAfterBlock = -1;
};

struct MeterSettings {
  uint8_t protocolVersion = 200;
  uint32_t seed = 1;
  std::vector<LiveSample> script;  // replaces the wandering reading; the last sample then repeats
  bool loopScript = false;         // start the script again after its last sample
  Bytes memory = EmptyMemoryImage();
  Faults faults;
  int infoBlockDelayMs = 100;            // the information block follows its echo this much later
  std::function<CivilTime()> wallClock;  // the computer's clock; empty: local time
};

// Something the meter sends: bytes, what they are, and how they are timed.
struct Emission {
  Bytes bytes;
  std::string what;
  int delayMs = 0;  // not before this long after the emission before it
  bool liveFrame = false;
  bool hangUpAfter = false;  // the line is closed once these bytes are out
  int muteAfterMs = 0;       // the meter falls silent for this long once these bytes are out
};

class MeterModel {
 public:
  explicit MeterModel(MeterSettings settings);

  // The name under which a command frame is logged and chosen for faults; the clock value frame
  // that follows "rtc" is "clock".
  std::string NameOf(const uint8_t* frame) const;
  // Handles one 10-byte command frame and returns what the meter answers.
  std::vector<Emission> OnCommand(const uint8_t* frame);
  // The next live frame with the faults chosen for it; the reading moves on by one step.
  std::vector<Emission> NextLiveFrame();

  void SetScript(std::vector<LiveSample> script, bool loop);
  bool Streaming() const { return streaming_; }
  LiveSample CurrentSample() const;
  CivilTime MeterClock() const;
  std::array<uint8_t, 2> RecordingInterval() const { return {intervalMinutes_, intervalSeconds_}; }
  const Bytes& Memory() const { return memory_; }
  uint8_t Cell(uint8_t address) const { return cells_[address]; }
  bool Downloading() const { return downloading_; }

 private:
  bool Deaf(const std::string& name);
  Emission Block(uint64_t index);
  Bytes InfoBlock() const;
  void PressKey(char key);
  void Wander();

  MeterSettings settings_;
  Random random_;
  Bytes memory_;
  bool streaming_ = false;
  int frameNumber_ = 0;
  size_t scriptPos_ = 0;
  // Reading and display state.
  double rh_ = 50.0, celsius_ = 23.0;
  bool fahrenheit_ = false, hold_ = false, dewMode_ = false, relative_ = false;
  double relativeBase_ = 0.0;
  int maxMinMode_ = 0;
  double max_[3] = {}, min_[3] = {};
  // Download.
  bool downloading_ = false;
  uint64_t block_ = 0;
  std::map<int, int> badChecksumBlocks_, shortBlocks_;
  // Set-up.
  bool awaitingClock_ = false;
  int64_t clockOffset_ = 0;
  uint8_t intervalMinutes_, intervalSeconds_;
  std::array<uint8_t, 256> cells_{};
};

// Dew point (°C) of a relative humidity (%) at a temperature (°C).
double DewPoint(double rh, double celsius);

}  // namespace kv527sim
