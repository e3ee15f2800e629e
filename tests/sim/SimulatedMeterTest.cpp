// The simulated meter's behaviour on the wire, seen from the program's end of its pseudo-terminal.
#include <gtest/gtest.h>

#include <memory>

#include "MemoryImage.h"
#include "ProgramSide.h"
#include "SimulatedMeter.h"

using namespace kv527sim;

namespace {

constexpr int kWait = 5000;  // limit of every wait; a healthy run needs a few milliseconds

// A meter that sends live frames only when told to (EmitFrames), so each test knows what is coming.
SimConfig QuietConfig() {
  SimConfig c;
  c.framePeriodMs = 0;
  return c;
}

struct Rig {
  std::unique_ptr<SimulatedMeter> sim;
  ProgramSide port;

  explicit Rig(SimConfig config) : sim(std::make_unique<SimulatedMeter>(std::move(config))) {
    std::string error;
    EXPECT_TRUE(sim->Start(&error)) << error;
    EXPECT_TRUE(port.Open(sim->SlavePath()));
    EXPECT_TRUE(sim->WaitUntil([](const SimStatus& s) { return s.programOpen; }, kWait));
  }
  // Waits until the meter has heard `name` `count` times in all and has put out all it answered.
  void Settle(const std::string& name, int count = 1) {
    ASSERT_TRUE(sim->WaitCommand(name, count, kWait)) << name;
    ASSERT_TRUE(sim->WaitUntil([](const SimStatus& s) { return s.pendingOutput == 0; }, kWait));
  }
  Bytes Ask(const std::string& letters, int replyLength, const Bytes& params = {}) {
    port.Send(letters, params);
    return port.Take(replyLength);
  }
  void StartStreaming() {
    port.Send("a");
    Settle("a");
  }
  Bytes Frames(int count, int frameLength = 11) {
    const int before = sim->Status().framesSent;
    sim->EmitFrames(count);
    EXPECT_TRUE(sim->WaitFramesSent(before + count, kWait));
    return port.Take(count * frameLength);
  }
};

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

int Value(const Bytes& frame, int at) { return frame[at] << 8 | frame[at + 1]; }

// The memory image as the program downloads it: 'c', 'P', then a block after each 'y', with 'n'
// for a short block or a wrong checksum. Returns the blocks kept; `resends` counts the 'n's.
Bytes Download(Rig& rig, int& resends) {
  rig.port.Send("c");
  rig.Settle("c");
  rig.port.TakeAll();
  rig.port.Send("P");
  EXPECT_EQ(rig.port.Take(10).size(), 10u);
  Bytes image;
  resends = 0;
  uint64_t expected = UINT64_MAX;
  int ys = 0;
  while (image.size() < 256 || image.size() < expected) {
    const Bytes block = rig.port.Take(65, 1000);
    if (block.size() == 65 && Checksum8(block.data(), 64) == block[64]) {
      image.insert(image.end(), block.begin(), block.end() - 1);
      if (image.size() == 256) expected = DownloadSize(image);
      rig.port.Send("y");
      ++ys;
    } else {
      rig.port.TakeAll();
      rig.port.Send("n");
      if (++resends > 10) break;
    }
  }
  rig.Settle("y", ys);
  return image;
}

}  // namespace

TEST(SimulatedMeterWire, IdentifiesItselfAndStreamsFramesOfItsProtocolVersion) {
  // Checksum of the first sample: 40+A0+01+F4+00+FA+00+64 = 0x333, kept as 0x33.
  const std::vector<LiveSample> script = {{0x40, 0xA0, 0x01F4, 0x00FA, 0x0064},
                                          {0x8B, 0x01, 0xFFFF, 0xC351, 0x0000}};
  const struct {
    uint8_t version;
    Bytes frames;
  } cases[] = {
      {200, {0x02, 0x40, 0xA0, 0x01, 0xF4, 0x00, 0xFA, 0x00, 0x64, 0x33, 0x03,
             0x02, 0x8B, 0x01, 0xFF, 0xFF, 0xC3, 0x51, 0x00, 0x00, 0x9E, 0x03}},
      {100, {0x02, 0x40, 0xA0, 0x01, 0xF4, 0x00, 0xFA, 0x00, 0x64, 0x03,
             0x02, 0x8B, 0x01, 0xFF, 0xFF, 0xC3, 0x51, 0x00, 0x00, 0x03}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    SimConfig config = QuietConfig();
    config.meter.protocolVersion = c.version;
    config.meter.script = script;
    Rig rig(config);

    const Bytes k = rig.Ask("K", 4);
    ASSERT_EQ(k.size(), 4u);
    EXPECT_EQ(std::string(k.begin(), k.begin() + 3), "527");
    const Bytes v = rig.Ask("V", 11);
    ASSERT_EQ(v.size(), 11u);
    EXPECT_EQ(v[10], c.version);

    EXPECT_EQ(rig.port.Pending(), 0) << "no live frame before 'a'";
    rig.StartStreaming();
    EXPECT_EQ(rig.Frames(2, static_cast<int>(c.frames.size() / 2)), c.frames);
    // After its last line the script repeats that line.
    const Bytes again = rig.Frames(1, static_cast<int>(c.frames.size() / 2));
    EXPECT_EQ(again, Bytes(c.frames.begin() + static_cast<long>(c.frames.size() / 2), c.frames.end()));

    rig.port.Send("c");
    rig.Settle("c");
    rig.sim->EmitFrames(1);
    rig.Settle("c");
    EXPECT_EQ(rig.port.Pending(), 0) << "'c' stops the stream";
  }
}

TEST(SimulatedMeterWire, WanderingReadingsArePlausibleAndRepeatableForASeed) {
  std::vector<Bytes> runs;
  for (int run = 0; run < 2; ++run) {
    SimConfig config = QuietConfig();
    config.meter.seed = 7;
    Rig rig(config);
    rig.StartStreaming();
    runs.push_back(rig.Frames(30));
  }
  EXPECT_EQ(runs[0], runs[1]);
  const Bytes& all = runs[0];
  int previousRh = -1;
  for (size_t at = 0; at < all.size(); at += 11) {
    const Bytes f(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at) + 11);
    ASSERT_EQ(f[0], 0x02);
    ASSERT_EQ(f[10], 0x03);
    EXPECT_EQ(f[9], Checksum8(f.data() + 1, 8));
    EXPECT_EQ(f[1], status1::kAutoOff);
    const int rh = Value(f, 3), t = Value(f, 5), td = Value(f, 7);
    EXPECT_GE(rh, 50);
    EXPECT_LE(rh, 999);
    EXPECT_FALSE(f[2] & status2::kTemperatureNegative);
    EXPECT_LE(t, 450);
    // Dew point lies below the temperature (both positive here, in tenths of °C).
    EXPECT_TRUE((f[2] & status2::kDewPointNegative) || td < t) << td << " " << t;
    if (previousRh >= 0) {
      EXPECT_LE(std::abs(rh - previousRh), 30) << "a step is a wander, not a jump";
    }
    previousRh = rh;
  }
}

TEST(SimulatedMeterWire, KeysAnswerAndChangeWhatTheMeterReports) {
  Rig rig(QuietConfig());
  rig.StartStreaming();
  const Bytes before = rig.Frames(1);
  const struct {
    char key;
    uint8_t status1;        // what the next frame reports
    bool relative = false;  // REL on: the temperature reads as its change since the press
  } steps[] = {
      {'H', 0x44}, {'H', 0x40}, {'T', 0x60}, {'T', 0x40}, {'M', 0x41},       {'M', 0x42},
      {'M', 0x43}, {'M', 0x41}, {'N', 0x40}, {'C', 0x48}, {'E', 0x48, true}, {'E', 0x48},
  };
  Bytes last = before;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.key);
    const Bytes reply = rig.Ask(std::string(1, s.key), 10);
    EXPECT_EQ(reply.size(), 10u);
    last = rig.Frames(1);
    ASSERT_EQ(last.size(), 11u);
    EXPECT_EQ(last[1], s.status1);
    EXPECT_EQ(last[9], Checksum8(last.data() + 1, 8));
    if (s.relative) {
      EXPECT_LE(Value(last, 5), 10) << "one step of wander from zero";
    }
  }
  // After C/F the values are in °F: 1.8 × °C + 32, give or take a few steps of wander.
  const double celsius = Value(before, 5) / 10.0, fahrenheit = Value(last, 5) / 10.0;
  EXPECT_NEAR(fahrenheit, celsius * 1.8 + 32.0, 3.0);
  EXPECT_GT(Value(last, 7), Value(before, 7)) << "the dew point is converted too";
}

TEST(SimulatedMeterWire, MaxMinModesReportTheExtremesSinceTheModeBegan) {
  Rig rig(QuietConfig());
  rig.StartStreaming();
  rig.Ask("M", 10);  // MAX
  const Bytes maxFrames = rig.Frames(40);
  int highest = 0, previous = 0;
  for (size_t at = 0; at < maxFrames.size(); at += 11) {
    const int rh = Value(maxFrames, static_cast<int>(at) + 3);
    EXPECT_GE(rh, previous) << "a maximum never falls";
    previous = rh;
    highest = std::max(highest, rh);
  }
  rig.Ask("M", 10);  // MIN
  const Bytes minFrame = rig.Frames(1);
  EXPECT_EQ(minFrame[1] & status1::kMaxMinMask, 2);
  EXPECT_LE(Value(minFrame, 3), highest);
}

TEST(SimulatedMeterWire, CountsAcknowledgementsAndTheFramesLeftWithout) {
  Rig rig(QuietConfig());
  rig.StartStreaming();
  rig.Frames(1);
  rig.port.Send("X");
  rig.Settle("X");
  rig.Frames(1);  // not acknowledged
  rig.Frames(1);
  rig.port.Send("X");
  rig.Settle("X", 2);
  rig.Frames(1);
  SimStatus s = rig.sim->Status();
  EXPECT_EQ(s.framesSent, 4);
  EXPECT_EQ(s.acks, 2);
  EXPECT_EQ(s.missingAcks, 1);
  // The first frame came while 'a' was still unanswered by an 'X'; of the others, two still wait.
  EXPECT_EQ(s.framesDuringExchanges, 1);
  EXPECT_EQ(s.unacknowledged, 2);

  // Late answers still count: a busy program reads both frames at once and answers both.
  rig.port.Send("X");
  rig.port.Send("X");
  rig.Settle("X", 4);
  EXPECT_EQ(rig.sim->Status().unacknowledged, 0);

  // A key taken while a frame waits: the program purges its input before it listens again, so the
  // waiting frame and the one sent before its next 'X' may never be answered.
  rig.Frames(1);
  rig.port.Send("H");
  rig.Settle("H");
  rig.Frames(1);
  rig.port.TakeAll();
  rig.port.Send("X");
  rig.Settle("X", 5);
  s = rig.sim->Status();
  EXPECT_EQ(s.framesDuringExchanges, 3);
  EXPECT_EQ(s.unacknowledged, 0);
  rig.Frames(1);
  EXPECT_EQ(rig.sim->Status().unacknowledged, 1);
}

TEST(SimulatedMeterWire, DownloadsTheMemoryUpToTheLastAddressInWholeBlocks) {
  std::vector<RecordedSet> sets(1);
  sets[0].start = {2024, 3, 5, 14, 7, 9};
  for (int i = 0; i < 30; ++i) sets[0].records.push_back(EncodeRecord(40 + i, -3.5 + i));
  const Bytes withSet = BuildMemoryImage(sets);
  Bytes lastAt255 = EmptyMemoryImage();
  Bytes lastAt256 = EmptyMemoryImage();
  lastAt256[12] = 0x01;
  lastAt256[13] = 0x00;
  lastAt256.push_back(0x5A);
  const struct {
    const char* name;
    Bytes memory;
    size_t size;
  } cases[] = {
      {"empty memory", lastAt255, 256}, {"last address 256", lastAt256, 320}, {"one set", withSet, 448}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config = QuietConfig();
    config.meter.memory = c.memory;
    Rig rig(config);
    int resends = 0;
    const Bytes image = Download(rig, resends);
    EXPECT_EQ(resends, 0);
    ASSERT_EQ(image.size(), c.size);
    Bytes expected = c.memory;
    expected.resize(c.size, 0xFF);  // memory beyond the image reads as erased
    EXPECT_EQ(image, expected);
    EXPECT_EQ(rig.port.Pending(), 0) << "nothing after the last block";
    EXPECT_FALSE(rig.sim->Status().downloading);
  }
}

TEST(SimulatedMeterWire, ResendsABlockOnNAndInjectsBlockFaults) {
  std::vector<RecordedSet> sets(2);
  for (auto& s : sets)
    for (int i = 0; i < 50; ++i) s.records.push_back(EncodeRecord(55, 21));
  SimConfig config = QuietConfig();
  config.meter.memory = BuildMemoryImage(sets);
  config.meter.faults.badChecksumBlocks = {{1, 2}};
  config.meter.faults.shortBlocks = {{5, 1}};
  Rig rig(config);
  int resends = 0;
  const Bytes image = Download(rig, resends);
  EXPECT_EQ(resends, 3);
  Bytes expected = config.meter.memory;
  expected.resize(DownloadSize(expected), 0xFF);
  EXPECT_EQ(image, expected);
  std::vector<std::string> blockOne;
  for (const WireRecord& r : rig.sim->Sent()) {
    if (r.what == "block 1" || r.what.rfind("block 1 ", 0) == 0) blockOne.push_back(r.what);
  }
  EXPECT_EQ(blockOne,
            (std::vector<std::string>{"block 1 (bad checksum)", "block 1 (bad checksum)", "block 1"}));
}

TEST(SimulatedMeterWire, SetUpCommandsEchoAndChangeTheMeter) {
  SimConfig config = QuietConfig();
  config.meter.wallClock = [] { return CivilTime{2024, 3, 5, 14, 7, 9}; };
  config.meter.memory = DemoMemoryImage(3, {2024, 3, 5, 12, 0, 0});
  config.meter.faults.badCells = {{0xAF, 0x00}};
  Rig rig(config);
  ProgramSide& port = rig.port;

  const Bytes rtc = ProgramSide::Frame("rtc");
  EXPECT_EQ(rig.Ask("rtc", 10), rtc);
  const Bytes clock = {0x02, 0x85, 0x12, 0x31, 0x23, 0x59, 0x58, 0x00, 0x00, 0x03};
  port.Write(clock);
  EXPECT_EQ(port.Take(10), clock);
  EXPECT_EQ(rig.Ask("ti", 8), (Bytes{0x85, 0x00, 0x12, 0x31, 0x23, 0x59, 0x58, 0x00}));

  const Bytes interval = ProgramSide::Frame("int", {0x01, 0x30});
  EXPECT_EQ(rig.Ask("int", 10, {0x01, 0x30}), interval);
  port.Send("boot");
  rig.Settle("boot");

  // 'Pi': the echo alone first (the program waits for exactly 10 bytes), then the block.
  EXPECT_EQ(rig.Ask("Pi", 10), ProgramSide::Frame("Pi"));
  EXPECT_EQ(port.Pending(), 0);
  const Bytes info = port.Take(65);
  ASSERT_EQ(info.size(), 65u);
  EXPECT_EQ(Bytes(info.begin() + 9, info.begin() + 16), (Bytes{0x00, 0x03, 0x00, 0x0E, 0xC7, 0x01, 0x30}));
  EXPECT_EQ(info[64], Checksum8(info.data(), 64));
  port.Send("Qi");
  rig.Settle("Qi");

  port.Send("erase");
  rig.Settle("erase");
  rig.Ask("Pi", 10);
  const Bytes erased = port.Take(65);
  ASSERT_EQ(erased.size(), 65u);
  EXPECT_EQ(Bytes(erased.begin() + 9, erased.begin() + 16),
            (Bytes{0x00, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x30}));

  const struct {
    const char* command;
    uint8_t cell, value, answer;
  } cells[] = {
      {"wE", 0x8F, 0x96, 0x96}, {"rE", 0x8F, 0x00, 0x96}, {"wE", 0xAF, 0x96, 0x96}, {"rE", 0xAF, 0x00, 0x00}};
  for (const auto& c : cells) {
    SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.cell));
    const Bytes params = {0x00, c.cell, 0x00, c.value};
    const Bytes reply = rig.Ask(c.command, 11, params);
    ASSERT_EQ(reply.size(), 11u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10), ProgramSide::Frame(c.command, params));
    EXPECT_EQ(reply[10], c.answer);
  }
  EXPECT_EQ(rig.sim->Cell(0x8F), 0x96);
}

TEST(SimulatedMeterWire, FrameFaultsChangeOnlyTheChosenFrames) {
  const LiveSample sample{0x40, 0x00, 0x0200, 0x00E6, 0x0064};
  const Bytes good = BuildLiveFrame(sample, 200);
  const uint8_t sum = good[9];
  auto with = [&](int at, uint8_t b) {
    Bytes f = good;
    f[static_cast<size_t>(at)] = b;
    return f;
  };
  const Bytes junk = {0xFF, 0x00, 0x55, 0xAA};
  const struct {
    const char* name;
    void (*set)(Faults&);
    Bytes wire;  // three frames
  } cases[] = {
      {"junk before every second", [](Faults& f) { f.junk.every = 2; }, Concat({good, junk, good, good})},
      {"bad end on 2", [](Faults& f) { f.badEnd.which = {2}; }, Concat({good, with(10, 0x04), good})},
      {"bad checksum on 1 and 3",
       [](Faults& f) {
         f.badChecksum.which = {1, 3};
       },
       Concat({with(9, static_cast<uint8_t>(sum + 1)), good, with(9, static_cast<uint8_t>(sum + 1))})},
      {"split 2", [](Faults& f) { f.split.which = {2}; }, Concat({good, good, good})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimConfig config = QuietConfig();
    config.meter.script = {sample};
    c.set(config.meter.faults);
    Rig rig(config);
    rig.StartStreaming();
    rig.sim->EmitFrames(3);
    ASSERT_TRUE(rig.sim->WaitFramesSent(3, kWait));
    EXPECT_EQ(rig.port.Take(static_cast<int>(c.wire.size())), c.wire);
  }
  // The split frame went out as two writes.
  SimConfig config = QuietConfig();
  config.meter.faults.split.which = {1};
  Rig rig(config);
  rig.StartStreaming();
  rig.Frames(1);
  const auto sent = rig.sim->Sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.size() + sent[1].bytes.size(), 11u);
  EXPECT_LE(sent[0].ms, sent[1].ms);
}

TEST(SimulatedMeterWire, SilenceAndUnheardCommandsLeaveTheLineQuiet) {
  SimConfig config = QuietConfig();
  config.meter.faults.silenceAfterFrame = 1;
  config.meter.faults.silenceMs = 600000;
  config.meter.faults.noAnswer = {{"rtc", 1}};
  Rig rig(config);

  // The first 'rtc' is not heard; the second is echoed.
  rig.port.Send("rtc");
  rig.Settle("rtc");
  EXPECT_EQ(rig.port.Pending(), 0);
  EXPECT_EQ(rig.Ask("rtc", 10), ProgramSide::Frame("rtc"));

  rig.StartStreaming();
  rig.Frames(1);
  rig.sim->EmitFrames(2);
  ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.framesDiscarded == 2; }, kWait));
  rig.port.Send("K");
  rig.Settle("K");
  EXPECT_EQ(rig.port.Pending(), 0) << "a silent meter answers nothing";
  EXPECT_EQ(rig.sim->Status().framesSent, 1);

  // The same by hand: muted and back.
  SimConfig plain = QuietConfig();
  plain.meter.faults.noAnswer = {{"K", -1}};
  Rig other(plain);
  other.sim->SetMuted(true);
  other.port.Send("V");
  other.Settle("V");
  EXPECT_EQ(other.port.Pending(), 0);
  other.sim->SetMuted(false);
  EXPECT_EQ(other.Ask("V", 11).size(), 11u);
  other.port.Send("K");
  other.Settle("K");
  EXPECT_EQ(other.port.Pending(), 0) << "'K' is never answered";
}

TEST(SimulatedMeterWire, HangsUpAfterTheChosenFrameOrBlock) {
  {
    SimConfig config = QuietConfig();
    config.meter.faults.hangUpAfterFrames = 2;
    Rig rig(config);
    rig.StartStreaming();
    rig.sim->EmitFrames(3);
    EXPECT_EQ(rig.port.Take(22).size(), 22u);
    rig.port.Send("X");  // the program's next word finds the line dead
    ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.hungUp; }, kWait));
    EXPECT_EQ(rig.sim->Status().framesSent, 2);
    EXPECT_TRUE(rig.port.HungUp());
  }
  {
    SimConfig config = QuietConfig();
    config.meter.memory = DemoMemoryImage(1, {2024, 1, 1, 0, 0, 0});
    config.meter.faults.hangUpAfterBlock = 2;
    Rig rig(config);
    rig.port.Send("P");
    EXPECT_EQ(rig.port.Take(75).size(), 75u);
    for (int block = 1; block <= 2; ++block) {
      rig.port.Send("y");
      EXPECT_EQ(rig.port.Take(65).size(), 65u) << block;
    }
    rig.port.Send("y");
    ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.hungUp; }, kWait));
    EXPECT_TRUE(rig.port.HungUp());
    EXPECT_EQ(rig.sim->Status().blocksSent, 3);
  }
}

TEST(SimulatedMeterWire, DiscardsItsOutputWhileTheProgramsSideIsClosed) {
  Rig rig(QuietConfig());
  rig.StartStreaming();
  rig.port.Close();
  ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return !s.programOpen; }, kWait));
  rig.sim->EmitFrames(3);
  ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.framesDiscarded == 3; }, kWait));

  ASSERT_TRUE(rig.port.Open(rig.sim->SlavePath()));
  ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.programOpen; }, kWait));
  // The stream goes on, and the reopened port sees only what came after it opened.
  EXPECT_EQ(rig.Ask("K", 4), (Bytes{'5', '2', '7', '\r'}));
  EXPECT_EQ(rig.Frames(1).size(), 11u);
  EXPECT_EQ(rig.port.Pending(), 0);
}

TEST(SimulatedMeterWire, PacedOutputCarriesTheSameBytes) {
  SimConfig config = QuietConfig();
  config.pace = true;
  std::vector<RecordedSet> sets(1);
  sets[0].records.assign(40, EncodeRecord(61.5, -2.5));
  config.meter.memory = BuildMemoryImage(sets);
  config.meter.script = {{0x40, 0x00, 0x0200, 0x00E6, 0x0064}};
  Rig rig(config);
  EXPECT_EQ(rig.Ask("V", 11)[10], 200);
  rig.StartStreaming();
  EXPECT_EQ(rig.Frames(2), Concat({BuildLiveFrame(config.meter.script[0], 200),
                                   BuildLiveFrame(config.meter.script[0], 200)}));
  int resends = 0;
  const Bytes image = Download(rig, resends);
  Bytes expected = config.meter.memory;
  expected.resize(DownloadSize(expected), 0xFF);
  EXPECT_EQ(image, expected);
}

TEST(SimulatedMeterWire, LogsEveryCommandFrameItHears) {
  Rig rig(QuietConfig());
  rig.port.Write(Bytes{0x13, 0x37});  // line noise before a frame is skipped
  rig.port.Send("K");
  rig.port.Send("V");
  rig.port.Send("int", {0x00, 0x05});
  rig.Settle("int");
  const auto log = rig.sim->Received();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].what, "K");
  EXPECT_EQ(log[1].what, "V");
  EXPECT_EQ(log[2].what, "int");
  EXPECT_EQ(log[2].bytes, ProgramSide::Frame("int", {0x00, 0x05}));
  EXPECT_LE(log[0].ms, log[2].ms);
}

TEST(SimulatedMeterWire, CommandsWhoseParametersLookLikeLettersAreStillHeard) {
  // BCD bytes such as 0x45 or 0x59 are also the letters 'E' and 'Y': an interval of 45:59 must
  // still be the interval command, and a memory cell at 0x4F still a cell.
  const struct {
    const char* command;
    Bytes params;
    int replyLength;
  } cases[] = {
      {"int", {0x45, 0x59}, 10},
      {"int", {0x79, 0x41}, 10},
      {"wE", {0x00, 0x4F, 0x00, 0x96}, 11},
      {"rE", {0x00, 0x4F, 0x00, 0x00}, 11},
  };
  Rig rig(QuietConfig());
  for (const auto& c : cases) {
    SCOPED_TRACE(HexString(ProgramSide::Frame(c.command, c.params)));
    const Bytes reply = rig.Ask(c.command, c.replyLength, c.params);
    ASSERT_EQ(reply.size(), static_cast<size_t>(c.replyLength));
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10), ProgramSide::Frame(c.command, c.params));
  }
  EXPECT_EQ(rig.sim->RecordingInterval(), (std::array<uint8_t, 2>{0x79, 0x41}));
  EXPECT_EQ(rig.sim->Cell(0x4F), 0x96);
  EXPECT_EQ(rig.sim->Received().back().what, "rE");
}

TEST(SimulatedMeterWire, WaitsOnALineTheProgramLeftFullAndThenDeliversAllOfIt) {
  Rig rig(QuietConfig());
  rig.StartStreaming();
  // Far more than a pseudo-terminal holds, while the program reads nothing.
  const int frames = 20000;
  rig.sim->EmitFrames(frames);
  ASSERT_TRUE(rig.sim->WaitUntil([](const SimStatus& s) { return s.blockedWrites > 0; }, kWait));
  // Commands still reach the meter; each wakes it without another try at the full line. (The
  // line may report room once more while the device settles, so the count is taken after that.)
  int heard = 0;
  auto wake = [&](int times) {
    for (int i = 0; i < times; ++i) {
      rig.port.Send("X");
      ASSERT_TRUE(rig.sim->WaitCommand("X", ++heard, kWait));
    }
  };
  wake(3);
  const int settled = rig.sim->Status().blockedWrites;
  wake(5);
  EXPECT_EQ(rig.sim->Status().blockedWrites, settled)
      << "the full line is waited on, not tried over and over";

  Bytes all;
  while (all.size() < static_cast<size_t>(frames) * 11) {
    const Bytes part = rig.port.Take(1, kWait);
    if (part.empty()) break;
    const Bytes rest = rig.port.TakeAll();
    all.insert(all.end(), part.begin(), part.end());
    all.insert(all.end(), rest.begin(), rest.end());
  }
  ASSERT_EQ(all.size(), static_cast<size_t>(frames) * 11);
  for (size_t at = 0; at < all.size(); at += 11) {
    ASSERT_EQ(all[at], 0x02) << at;
    ASSERT_EQ(all[at + 10], 0x03) << at;
  }
}
