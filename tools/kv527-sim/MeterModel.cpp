/*
 * Simulates the meter's side of its command protocol. OnCommand names each command frame and
 * applies the configured silence. It then updates the meter's state (streaming, logger download,
 * clock offset, interval, per-address cells, key modes) and returns the bytes to send as
 * Emissions, some of them delayed. A download is driven by P, then by y or n for each block of the
 * memory image. Live readings come from NextLiveFrame, either from a script or from a random walk
 * shaped by the key modes. Fault counters are decremented as they fire, so a fault can be limited
 * to a set number of occurrences.
 */
#include "MeterModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kv527sim {

namespace {
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes Echo(const uint8_t* frame) { return Bytes(frame, frame + kCommandFrameLength); }

// The clock value frame that follows "rtc": BCD year, month, day, hour, minute, second, then 0 0.
bool ReadClockFrame(const uint8_t* frame, CivilTime& t) {
  // Bytes 1 to 6 must all be BCD and must form a valid date and time; byte 0 and the trailing
  // bytes are not checked.
  for (int i = 1; i <= 6; ++i)
    if (!IsBcd(frame[i])) return false;
  t = CivilTime{2000 + FromBcd(frame[1]), FromBcd(frame[2]), FromBcd(frame[3]),
                FromBcd(frame[4]),        FromBcd(frame[5]), FromBcd(frame[6])};
  return IsValid(t);
}

double ToUnit(double celsius, bool fahrenheit) { return fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius; }
}  // namespace

double DewPoint(double rh, double celsius) {
  // Magnus formula; good to a few tenths over the meter's range.
  const double a = 17.62, b = 243.12;
  // Humidity is floored at 0.1% so the logarithm stays finite. Example: 50% at 20 °C gives g ≈
  // 0.646 and a dew point near 9.3 °C.
  const double g = std::log(std::max(rh, 0.1) / 100.0) + a * celsius / (b + celsius);
  return b * g / (a - g);
}

MeterModel::MeterModel(MeterSettings settings)
    : settings_(std::move(settings)),
      random_(settings_.seed),
      memory_(settings_.memory),
      badChecksumBlocks_(settings_.faults.badChecksumBlocks),
      shortBlocks_(settings_.faults.shortBlocks) {
  // Without a wall clock of its own, the meter time follows the computer's local time.
  if (!settings_.wallClock) settings_.wallClock = LocalNow;
  // Pads a short image with erased bytes, so the header reads at bytes 14 and 15 and InfoBlock's
  // copy of the first block stay in range.
  if (memory_.size() < static_cast<size_t>(kHeaderSize)) memory_.resize(kHeaderSize, 0xFF);
  // The interval is kept in its raw BCD form, as the header stores it.
  intervalMinutes_ = memory_[14];
  intervalSeconds_ = memory_[15];
  rh_ = random_.Uniform(40, 60);
  celsius_ = random_.Uniform(19, 26);
}

std::string MeterModel::NameOf(const uint8_t* frame) const {
  CivilTime t;
  // Right after "rtc", a frame that parses as a valid date is taken as the clock value before its
  // bytes are matched against command names.
  if (awaitingClock_ && ReadClockFrame(frame, t)) return "clock";
  const std::string name = CommandName(frame);
  return name.empty() ? "?" : name;
}

bool MeterModel::Deaf(const std::string& name) {
  auto it = settings_.faults.noAnswer.find(name);
  // A count of 0 answers normally, a positive count ignores that many commands, and a negative
  // count ignores them for good.
  if (it == settings_.faults.noAnswer.end() || it->second == 0) return false;
  if (it->second > 0) --it->second;
  return true;
}

std::vector<Emission> MeterModel::OnCommand(const uint8_t* frame) {
  const std::string name = NameOf(frame);
  // An ignored command leaves every other state untouched, including a pending clock value.
  if (Deaf(name)) return {};
  if (name != "rtc" && name != "clock") awaitingClock_ = false;
  std::vector<Emission> out;
  auto reply = [&](Bytes bytes, int delayMs = 0) {
    out.push_back(Emission{std::move(bytes), "reply " + name, delayMs});
  };

  if (name == "K") {
    reply(Text("527\r"));
  } else if (name == "V") {
    Bytes r = Text("FW VERSION");
    r.push_back(settings_.protocolVersion);
    reply(r);
  } else if (name == "a") {
    streaming_ = true;
    downloading_ = false;
  } else if (name.size() == 1 && std::strchr("EHTCMN", name[0])) {
    PressKey(name[0]);
    Bytes r = Text("KEY ? OK\r\n");
    r[4] = static_cast<uint8_t>(name[0]);
    reply(r);
  } else if (name == "c" || name == "boot") {
    streaming_ = false;
    downloading_ = false;
  } else if (name == "P") {
    streaming_ = false;
    downloading_ = true;
    block_ = 0;
    reply(Text("LOG DUMP\r\n"));
    out.push_back(Block(0));
  } else if (name == "y" || name == "n") {
    if (downloading_) {
      // n asks for the same block again, while y moves on. Example: a 320-byte download sends
      // blocks 0 to 4, and the y after block 4 ends it.
      if (name == "y") ++block_;
      if (block_ * kBlockSize < DownloadSize(memory_))
        out.push_back(Block(block_));
      else
        downloading_ = false;  // after the last block the meter says nothing more
    }
  } else if (name == "rtc") {
    awaitingClock_ = true;
    reply(Echo(frame));
  } else if (name == "clock") {
    CivilTime t;
    ReadClockFrame(frame, t);
    // Only the offset from the wall clock is stored, so the meter clock keeps running along with
    // the wall clock.
    clockOffset_ = ToSeconds(t) - ToSeconds(settings_.wallClock());
    awaitingClock_ = false;
    reply(Echo(frame));
  } else if (name == "int") {
    // Bytes 4 and 5 are kept as sent, in BCD as in the header.
    intervalMinutes_ = frame[4];
    intervalSeconds_ = frame[5];
    reply(Echo(frame));
  } else if (name == "erase") {
    streaming_ = false;
    // The new image keeps the current interval, decoded from BCD.
    memory_ = EmptyMemoryImage(FromBcd(intervalMinutes_), FromBcd(intervalSeconds_));
  } else if (name == "ti") {
    const CivilTime t = MeterClock();
    reply(Bytes{ToBcd(t.year % 100), 0x00, ToBcd(t.month), ToBcd(t.day), ToBcd(t.hour), ToBcd(t.minute),
                ToBcd(t.second), 0x00});
  } else if (name == "Pi") {
    streaming_ = false;
    reply(Echo(frame));
    out.push_back(Emission{InfoBlock(), "information block", settings_.infoBlockDelayMs});
  } else if (name == "wE" || name == "rE") {
    const uint8_t address = frame[4];
    const auto bad = settings_.faults.badCells.find(address);
    // A write to a bad cell is echoed but not stored; a read from it returns the fault's value.
    if (name == "wE" && bad == settings_.faults.badCells.end()) cells_[address] = frame[6];
    Bytes r = Echo(frame);
    // A write answers with the value it was given; a read with what the cell holds.
    r.push_back(name == "wE"                             ? frame[6]
                : bad != settings_.faults.badCells.end() ? bad->second
                                                         : cells_[address]);
    reply(r);
  }
  // "X" (acknowledge), "Qi" and unknown commands need no answer.
  return out;
}

Emission MeterModel::Block(uint64_t index) {
  Bytes bytes(kBlockSize);
  // Addresses past the image read as 0xFF, and the appended checksum covers the kBlockSize data
  // bytes.
  for (int i = 0; i < kBlockSize; ++i) bytes[i] = MemoryByte(memory_, index * kBlockSize + i);
  bytes.push_back(Checksum8(bytes.data(), kBlockSize));
  // The fault maps are keyed by int, so a block index past INT32_MAX uses key -1 and can never
  // trigger a hang-up.
  const int key = index > static_cast<uint64_t>(INT32_MAX) ? -1 : static_cast<int>(index);
  std::string what = "block " + std::to_string(index);
  auto take = [key](std::map<int, int>& faults) {
    auto it = faults.find(key);
    if (it == faults.end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    return true;
  };
  // A short block takes precedence over a bad checksum. Cut to 40 bytes, it also loses its
  // checksum byte. The counts work as in Deaf.
  if (take(shortBlocks_)) {
    bytes.resize(40);
    what += " (short)";
  } else if (take(badChecksumBlocks_)) {
    ++bytes.back();
    what += " (bad checksum)";
  }
  Emission e{std::move(bytes), what};
  e.hangUpAfter = key >= 0 && key == settings_.faults.hangUpAfterBlock;
  return e;
}

Bytes MeterModel::InfoBlock() const {
  Bytes block(memory_.begin(), memory_.begin() + kBlockSize);
  // The first block is sent with the interval from the last int command written over header bytes
  // 14 and 15.
  block[14] = intervalMinutes_;
  block[15] = intervalSeconds_;
  block.push_back(Checksum8(block.data(), kBlockSize));
  return block;
}

CivilTime MeterModel::MeterClock() const {
  return FromSeconds(ToSeconds(settings_.wallClock()) + clockOffset_);
}

void MeterModel::PressKey(char key) {
  switch (key) {
    case 'H':
      hold_ = !hold_;
      break;
    case 'C':
      fahrenheit_ = !fahrenheit_;
      break;
    case 'T':
      dewMode_ = !dewMode_;
      break;
    case 'E':
      relative_ = !relative_;
      // The base is taken at every press, whether relative mode is turning on or off.
      relativeBase_ = celsius_;
      break;
    case 'M': {
      // MAX, MIN, then MAX and MIN together (the current reading), then MAX again.
      if (maxMinMode_ == 0) {
        // Entering the max/min cycle from off seeds both extremes with the current readings.
        const double now[3] = {rh_, celsius_, DewPoint(rh_, celsius_)};
        std::copy(now, now + 3, max_);
        std::copy(now, now + 3, min_);
      }
      // The modes cycle 1, 2, 3, 1; only N returns to 0.
      maxMinMode_ = maxMinMode_ == 3 ? 1 : maxMinMode_ + 1;
      break;
    }
    case 'N':
      maxMinMode_ = 0;
      break;
  }
}

void MeterModel::Wander() {
  // Each step pulls humidity 5% of the way toward 50 and temperature 2% of the way toward 23 °C,
  // then adds noise and clamps to fixed bounds.
  rh_ = std::clamp(rh_ + 0.05 * (50.0 - rh_) + random_.Uniform(-0.5, 0.5), 5.0, 95.0);
  celsius_ = std::clamp(celsius_ + 0.02 * (23.0 - celsius_) + random_.Uniform(-0.1, 0.1), -5.0, 45.0);
  if (maxMinMode_ != 0) {
    const double now[3] = {rh_, celsius_, DewPoint(rh_, celsius_)};
    for (int i = 0; i < 3; ++i) {
      max_[i] = std::max(max_[i], now[i]);
      min_[i] = std::min(min_[i], now[i]);
    }
  }
}

LiveSample MeterModel::CurrentSample() const {
  double v[3] = {rh_, celsius_, DewPoint(rh_, celsius_)};
  if (maxMinMode_ == 1) std::copy(max_, max_ + 3, v);
  if (maxMinMode_ == 2) std::copy(min_, min_ + 3, v);
  double t = ToUnit(v[1], fahrenheit_), td = ToUnit(v[2], fahrenheit_);
  // Only the temperature is made relative, in the unit shown. Example: a base of 20 °C and a
  // reading of 22 °C, shown in °F, give 71.6 - 68 = 3.6.
  if (relative_) t -= ToUnit(relativeBase_, fahrenheit_);
  const auto status = static_cast<uint8_t>(maxMinMode_ | (hold_ ? status1::kHold : 0) |
                                           (fahrenheit_ ? status1::kFahrenheit : 0) |
                                           (dewMode_ ? status1::kDewMode : 0) | status1::kAutoOff);
  return SampleOf(v[0], t, td, status);
}

void MeterModel::SetScript(std::vector<LiveSample> script, bool loop) {
  settings_.script = std::move(script);
  settings_.loopScript = loop;
  scriptPos_ = 0;
}

std::vector<Emission> MeterModel::NextLiveFrame() {
  const int n = ++frameNumber_;
  LiveSample sample;
  if (!settings_.script.empty()) {
    // Without looping, the last sample repeats once the script runs out.
    sample = settings_.script[std::min(scriptPos_, settings_.script.size() - 1)];
    if (++scriptPos_ >= settings_.script.size() && settings_.loopScript) scriptPos_ = 0;
  } else {
    Wander();
    sample = CurrentSample();
  }
  const Faults& f = settings_.faults;
  Bytes frame = BuildLiveFrame(sample, settings_.protocolVersion);
  std::string what = "frame " + std::to_string(n);
  // Only an 11-byte frame gets its byte 9 bumped.
  if (f.badChecksum.Matches(n) && frame.size() == 11) {
    ++frame[9];
    what += " (bad checksum)";
  }
  if (f.badEnd.Matches(n)) {
    frame.back() = 0x04;
    what += " (bad end)";
  }
  std::vector<Emission> out;
  if (f.junk.Matches(n) && !f.junkBytes.empty()) out.push_back(Emission{f.junkBytes, "junk"});
  if (f.split.Matches(n)) {
    // Example: an 11-byte frame splits into 5 and 6 bytes, and the second part is delayed by
    // splitGapMs.
    const auto half = frame.begin() + static_cast<long>(frame.size() / 2);
    out.push_back(Emission{Bytes(frame.begin(), half), what + " (first part)"});
    out.push_back(Emission{Bytes(half, frame.end()), what + " (second part)", f.splitGapMs});
  } else {
    out.push_back(Emission{frame, what});
  }
  // The live-frame, hang-up and mute settings go on the final emission only, after any junk or
  // first part.
  Emission& last = out.back();
  last.liveFrame = true;
  last.hangUpAfter = f.hangUpAfterFrames > 0 && n == f.hangUpAfterFrames;
  if (f.silenceAfterFrame > 0 && n == f.silenceAfterFrame) last.muteAfterMs = f.silenceMs;
  return out;
}

}  // namespace kv527sim
