// The memory download against the simulated meter with the real serial port: memories of 4, 5
// and 1,024 blocks, blocks sent again after a bad checksum or a short send, three errors ending a
// long download, a meter that hangs up or is killed in the middle, and no meter at all. After
// each the link comes back by itself.
#include <QAction>
#include <QTest>
#include <QTimer>

#include "LoggerCommands.h"
#include "MainWindowWithMeter.h"
#include "MemoryImage.h"
#include "UDataLogger.h"

namespace {

using kv527sim::Bytes;

// A memory whose header says its last used address is `last`, with one data set filling it when
// there is room for one.
Bytes MemoryEndingAt(uint32_t last) {
  Bytes memory = kv527sim::EmptyMemoryImage();
  if (last >= 256 + 15 && (last - 256 - 15) % 4 == 0) {
    kv527sim::RecordedSet set;
    set.start = {2024, 3, 15, 10, 30, 0};
    for (uint32_t i = 0; i < (last - 256 - 15) / 4; ++i)
      set.records.push_back(kv527sim::EncodeRecord(40 + i % 20, 20 + i % 7));
    memory = kv527sim::BuildMemoryImage({set});
  }
  memory[11] = static_cast<uint8_t>(last >> 16);
  memory[12] = static_cast<uint8_t>(last >> 8);
  memory[13] = static_cast<uint8_t>(last);
  return memory;
}

// What a download of `blocks` blocks brings: the memory, erased bytes (0xFF) beyond its end.
QByteArray Downloaded(const Bytes& memory, int blocks) {
  QByteArray bytes;
  for (int i = 0; i < blocks * 64; ++i) bytes.append(static_cast<char>(kv527sim::MemoryByte(memory, i)));
  return bytes;
}

class Download : public MainWindowWithMeter {
 protected:
  // `faults` is applied to the meter's settings before it starts.
  kv527sim::SimulatedMeter& StartLoggingMeter(
      const Bytes& memory, const std::function<void(kv527sim::Faults&)>& faults = nullptr) {
    kv527sim::SimConfig config;
    config.framePeriodMs = 250;
    config.meter.memory = memory;
    if (faults) faults(config.meter.faults);
    return StartMeter(config);
  }
  // The command as the user gives it: through the menu item, inside the window's handler guard.
  void RunDataLogger() { Main->DataLogger1->trigger(); }
  // The program started on the meter, with the link up.
  void Connect(kv527sim::SimulatedMeter& meter) {
    StartProgram({PathOf(meter)});
    ASSERT_TRUE(RunUntil([this] { return Records.MeterLink.Connected; }));
  }
  QByteArray TemporaryFile() const { return ReadBytes(Main->Logger().TemporaryFile()); }
  static int Answered(const kv527sim::SimulatedMeter& meter, const std::string& name) {
    const auto s = meter.Status().commands;
    const auto it = s.find(name);
    return it == s.end() ? 0 : it->second;
  }
  // The same, once the meter has heard `name` at least `expected` times: the program writes its
  // last answer of a download and goes on, and the meter reads it on its own thread.
  static int Heard(const kv527sim::SimulatedMeter& meter, const std::string& name, int expected) {
    meter.WaitCommand(name, expected, kHangLimitMs);
    return Answered(meter, name);
  }
  // The port is the link's again: the watchdog runs, the receive handler listens, the commands
  // that a download disables are back.
  void ExpectLinkGivenBack() {
    EXPECT_TRUE(Main->ThTimer1->isActive());
    EXPECT_TRUE(Main->Comm2.HasOnRxChar());
    EXPECT_FALSE(Main->Exchange().Busy());
    EXPECT_TRUE(Main->DataLogger1->isEnabled());
    EXPECT_EQ(Records.OpenWindows.DownloadProgress, nullptr);
  }
  // Streaming starts again without anybody asking: the watchdog finds no frames and makes the
  // link again.
  void ExpectLinkComesBack(kv527sim::SimulatedMeter& meter) {
    const int acks = meter.Status().acks;
    EXPECT_TRUE(RunUntil([&] { return meter.Status().acks > acks + 2 && Records.MeterLink.Connected; }));
  }
};

TEST_F(Download, TakesTheWholeMemoryByItsLastAddressAndDecodesIt) {
  struct Case {
    uint32_t last;
    int blocks;
    int sets;
  } cases[] = {{255, 4, 0}, {256, 5, 0}, {65535, 1024, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    const Bytes memory = MemoryEndingAt(c.last);
    kv527sim::SimulatedMeter& meter = StartLoggingMeter(memory);
    Connect(meter);
    RunDataLogger();

    EXPECT_EQ(Heard(meter, "y", c.blocks), c.blocks);
    EXPECT_EQ(Answered(meter, "n"), 0);
    EXPECT_EQ(TemporaryFile(), Downloaded(memory, c.blocks));
    EXPECT_EQ(Records.DataSetTable.HasData, c.sets > 0);
    EXPECT_EQ(Records.DataSetTable.Count, c.sets);
    ASSERT_NE(Records.OpenWindows.DataLogger, nullptr);
    if (c.sets > 0) {
      EXPECT_EQ(Records.OpenWindows.DataLogger->Grid1->RowCount(), 16316 + 1);
    }
    EXPECT_TRUE(Boxes.Messages.isEmpty());
    ExpectLinkGivenBack();
    ExpectLinkComesBack(meter);
    Main.reset();
  }
}

TEST_F(Download, BadAndShortBlocksAreSentAgainAndTheImageKeepsGoodBlocksOnly) {
  const Bytes memory = MemoryEndingAt(256 + 15 + 4 * 200);
  kv527sim::SimulatedMeter& meter = StartLoggingMeter(memory, [](kv527sim::Faults& f) {
    f.badChecksumBlocks = {{1, 1}};
    f.shortBlocks = {{3, 1}};
  });
  Connect(meter);
  RunDataLogger();

  EXPECT_EQ(Heard(meter, "n", 2), 2);
  const int blocks = (256 + 16 + 4 * 200 + 63) / 64;
  EXPECT_EQ(TemporaryFile(), Downloaded(memory, blocks));
  EXPECT_TRUE(Records.DataSetTable.HasData);
  EXPECT_EQ(Records.OpenWindows.DataLogger->Grid1->RowCount(), 201);
  ExpectLinkGivenBack();
}

TEST_F(Download, ThirdErrorEndsEvenALongDownloadAndSaysSo) {
  const Bytes memory = MemoryEndingAt(65535);
  kv527sim::SimulatedMeter& meter = StartLoggingMeter(memory, [](kv527sim::Faults& f) {
    f.badChecksumBlocks = {{100, 1}, {300, 1}, {600, 1}};
  });
  Connect(meter);
  // While the box waits for a person the link is the meter's again: live frames come and are
  // acknowledged.
  bool framesWhileShown = false;
  Boxes.WhileShown = [&] {
    const int acks = meter.Status().acks;
    framesWhileShown = RunUntil([&] { return meter.Status().acks > acks + 2; });
  };
  RunDataLogger();

  EXPECT_EQ(Heard(meter, "n", 3), 3);
  EXPECT_EQ(TemporaryFile(), Downloaded(memory, 600));
  EXPECT_FALSE(Records.DataSetTable.HasData);
  EXPECT_EQ(Records.DataSetTable.Count, 0);
  EXPECT_EQ(Boxes.Messages, QStringList{QString::fromUtf8(kReadErrorText)});
  EXPECT_TRUE(framesWhileShown);
  ExpectLinkGivenBack();
  ExpectLinkComesBack(meter);
}

// The line hung up, or the meter's program killed, in the middle of a download: the user is told
// as after three bad blocks, the port is given back before the box comes, and the link then finds
// the meter gone as it does for any hang-up.
TEST_F(Download, MeterGoingAwayEndsItWithTheReadError) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "meter killed" : "line hung up");
    const Bytes memory = MemoryEndingAt(65535);
    kv527sim::SimulatedMeter& meter = StartLoggingMeter(memory, [killed](kv527sim::Faults& f) {
      if (!killed) f.hangUpAfterBlock = 40;
    });
    Connect(meter);
    // Looked at between blocks, when the download lets messages through.
    QTimer killer;
    QObject::connect(&killer, &QTimer::timeout, [&] {
      if (Answered(meter, "y") < 40) return;
      killer.stop();
      meter.Stop();
    });
    if (killed) killer.start(5);
    bool givenBackWhileShown = false;
    Boxes.WhileShown = [&] {
      givenBackWhileShown = Main->ThTimer1->isActive() && Main->Comm2.HasOnRxChar() &&
                            !Records.MeterLink.PortTakenOver && !Records.OpenWindows.DownloadProgress;
    };
    Boxes.Messages.clear();
    RunDataLogger();

    EXPECT_EQ(meter.Status().hungUp, !killed);
    EXPECT_FALSE(Records.DataSetTable.HasData);
    EXPECT_EQ(Records.DataSetTable.Count, 0);
    // What came before the line went dead is kept, as after a failed download.
    const QByteArray kept = TemporaryFile();
    EXPECT_GE(kept.size(), 64 * 40);
    EXPECT_EQ(kept, Downloaded(memory, kept.size() / 64));
    EXPECT_EQ(Boxes.Messages, QStringList{QString::fromUtf8(kReadErrorText)});
    EXPECT_TRUE(givenBackWhileShown);
    EXPECT_TRUE(Boxes.Errors.isEmpty());
    ExpectLinkGivenBack();
    EXPECT_TRUE(RunUntil([this] { return !Records.MeterLink.Connected; }));
    Main.reset();
  }
}

TEST_F(Download, WithoutAMeterTheWindowOpensAndTheUserIsTold) {
  StartProgram({});
  RunDataLogger();
  EXPECT_EQ(Boxes.Messages, QStringList{QStringLiteral("No thermometer is connected !")});
  ASSERT_NE(Records.OpenWindows.DataLogger, nullptr);
  EXPECT_EQ(Records.OpenWindows.DataLogger->windowTitle(), QStringLiteral("DataLogger"));
  EXPECT_FALSE(QFile::exists(Main->Logger().TemporaryFile()));
}

}  // namespace
