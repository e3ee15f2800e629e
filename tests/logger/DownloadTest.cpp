// The download on a fake port and the virtual clock: its exchange in order, what nothing may do
// while it runs (each refused command), and a termination signal in the middle of it.
#include <QMdiSubWindow>

#include "LoggerFixture.h"
#include "PanelKeyExchange.h"
#include "UScope.h"

namespace {

// Two sets of ten records: 256 + 2 × 56 bytes, six blocks.
Image TwoSets() {
  SetSpec a, b;
  for (int i = 0; i < 10; ++i) a.records.push_back(Record(500 + i, 250));
  b.records = a.records;
  b.flags = 0x08;
  return BuildImage({a, b});
}

class Download : public LoggerTest {
 protected:
  FakeLoggingMeter Memory{Meter, TwoSets()};
};

TEST_F(Download, StopsTheMeterReadsBlocksAndGivesThePortBack) {
  Memory.BadOnce = {{1, 1}};
  RunDataLogger();

  std::vector<Bytes> expected{CommandBytes('c'), CommandBytes('P'), CommandBytes('y'), CommandBytes('n')};
  for (int i = 0; i < 5; ++i) expected.push_back(CommandBytes('y'));
  EXPECT_EQ(Meter.Writes(), expected);
  const std::vector<WireEvent>& trace = Devices.Trace();
  // The input is purged a second after 'c', before 'P' goes out, and again before the handler
  // listens once more.
  auto purge = std::find_if(trace.begin(), trace.end(),
                            [](const WireEvent& e) { return e.kind == WireEvent::PurgeInput; });
  ASSERT_NE(purge, trace.end());
  EXPECT_GE(purge->time, 1000u);
  EXPECT_EQ(trace.back().kind, WireEvent::PurgeInput);

  EXPECT_TRUE(Host.RxAttached);
  EXPECT_TRUE(Host.TimerEnabled);
  EXPECT_FALSE(Exchange.Busy());
  EXPECT_EQ(Records.OpenWindows.DownloadProgress, nullptr);
  EXPECT_TRUE(Records.DataSetTable.HasData);
  EXPECT_EQ(Records.DataSetTable.Count, 2);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->Grid2->RowCount(), 3);
  EXPECT_EQ(Window()->Grid1->RowCount(), 11);
  // The first set is shown: the set list is at it, and the window the progress windows covered
  // is the active one.
  EXPECT_EQ(Window()->Grid2->Row(), 1);
  EXPECT_EQ(Mdi->currentSubWindow(), Window()->Frame());
  EXPECT_TRUE(Window()->Frame()->isMaximized());
  const QByteArray kept = ReadBytes(Logger->TemporaryFile());
  ASSERT_EQ(kept.size(), Memory.Size());
  for (int i = 0; i < kept.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(kept[i]), Memory.Byte(i)) << i;
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

TEST_F(Download, TemporaryFolderThatCannotBeMadeIsReportedAndThePortComesBack) {
  Records.AppSettings.DataFolder = QStringLiteral("/proc/no-such-folder/");
  RunDataLogger();
  EXPECT_EQ(Boxes.Errors, QStringList{QStringLiteral("/proc/no-such-folder/temp")});
  EXPECT_TRUE(Host.RxAttached);
  EXPECT_TRUE(Host.TimerEnabled);
  EXPECT_FALSE(Records.DataSetTable.HasData);
  EXPECT_EQ(Records.OpenWindows.DownloadProgress, nullptr);
}

// Each way a download can fail to bring a readable memory tells the user once, and only after the
// port is the link's again: the box waits for a person, the link must not wait with it.
TEST_F(Download, ReadErrorIsToldOnceThePortIsGivenBack) {
  SetSpec untagged;
  untagged.tag = 0x00;
  untagged.records = {Record(500, 250)};
  struct Case {
    const char* what;
    Image memory;
    std::function<void(FakeDevice&, FakeLoggingMeter&)> fault;
  } cases[] = {
      {"third bad block", TwoSets(),
       [](FakeDevice&, FakeLoggingMeter& m) {
         m.BadOnce = {{2, 3}};
       }},
      {"meter gone mid-way", TwoSets(),
       [this](FakeDevice& d, FakeLoggingMeter&) { Clock.After(1300, [&d] { d.Vanish(); }); }},
      {"memory that does not decode", BuildImage({untagged}), [](FakeDevice&, FakeLoggingMeter&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeDevice& device = Devices.Add(c.what);
    FakeLoggingMeter memory(device, c.memory);
    c.fault(device, memory);
    Port.SetActive(false);
    Port.SetDeviceName(device.Path());
    Port.SetActive(true);
    Boxes.Messages.clear();
    bool givenBack = false;
    Boxes.WhileShown = [&] {
      givenBack = Host.RxAttached && Host.TimerEnabled && !Records.MeterLink.PortTakenOver &&
                  Records.OpenWindows.DownloadProgress == nullptr;
    };
    RunDataLogger();
    EXPECT_EQ(Boxes.Messages, QStringList{QString::fromUtf8(kReadErrorText)});
    EXPECT_TRUE(givenBack);
    EXPECT_TRUE(Boxes.Errors.isEmpty());
    EXPECT_FALSE(Records.DataSetTable.HasData);
    EXPECT_FALSE(Exchange.Busy());
  }
}

// While the download runs (in its one-second pause, and between blocks) every way in is refused,
// and the download ends as if nobody had tried.
TEST_F(Download, NothingReentersIt) {
  size_t from = 0;
  PanelKeyResult key = PanelKeyResult::Sent;
  bool progressStayed = false;
  struct Attempt {
    const char* what;
    std::function<void()> act;
    std::function<bool()> refused;
  } attempts[] = {
      {"Data Logger again", [&] { Logger->DataLogger1Click(); }, [&] { return Written('c', from) == 1; }},
      {"Open",
       [&] {
         Host.Open.Answer = QStringLiteral("/dev/null");
         Logger->OpenRecFile();
       },
       [&] { return Host.Open.Runs == 0; }},
      {"closing the data-logger window", [&] { Window()->Frame()->close(); },
       [&] { return Window() != nullptr; }},
      {"closing the progress window",
       [&] {
         TfrmScope* progress = Records.OpenWindows.DownloadProgress;
         progress->close();
         progressStayed = progress->isVisible();
       },
       [&] { return progressStayed; }},
      {"a panel key",
       [&] {
         key = SendPanelKey(MainPort{Port, Clock, Records.MeterLink, Host, Host}, Records.LiveReading, 'H');
       },
       [&] { return key == PanelKeyResult::PortBusy && Written('H', from) == 0; }},
  };
  for (VirtualClock::Ms at : {500u, 1200u}) {
    for (const Attempt& attempt : attempts) {
      SCOPED_TRACE(attempt.what);
      SCOPED_TRACE(at);
      // At 500 ms the download pauses after 'c'; at 1200 ms it is between blocks, its progress
      // window shown.
      if (at == 500 && std::string(attempt.what) == "closing the progress window") continue;
      from = Meter.Writes().size();
      Clock.At(Clock.Elapsed() + at, attempt.act);
      RunDataLogger();
      EXPECT_TRUE(attempt.refused());
      EXPECT_EQ(Written('P', from), 1);
      EXPECT_EQ(Written('y', from), 6);
      EXPECT_TRUE(Records.DataSetTable.HasData);
      EXPECT_TRUE(Host.RxAttached);
      EXPECT_FALSE(Exchange.Busy());
    }
  }
}

// The receive handler's re-handshake pauses with messages running and holds the port meanwhile;
// a download asked for then does not start.
TEST_F(Download, DoesNotStartWhileTheReceiveHandlerHasThePort) {
  Records.MeterLink.RxBusy = true;
  Records.MeterLink.PortTakenOver = true;
  Host.RxAttached = false;
  Host.TimerEnabled = false;
  RunDataLogger();
  EXPECT_TRUE(Meter.Writes().empty());
  EXPECT_FALSE(Host.RxAttached) << "the re-handshake gives the handler back itself";
  EXPECT_FALSE(Exchange.Busy());
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

// A termination signal ends the download at the next block: the port is given back, nothing is
// decoded, and the close follows once the exchange has ended.
TEST_F(Download, TerminationEndsItAtTheNextBlock) {
  SetSpec big;
  for (int i = 0; i < 400; ++i) big.records.push_back(Record(500, 250));
  FakeLoggingMeter& memory = *new FakeLoggingMeter(Devices.Add("L"), BuildImage({big}));
  std::unique_ptr<FakeLoggingMeter> owned(&memory);
  Port.SetActive(false);
  Port.SetDeviceName(QStringLiteral("/dev/L"));
  Port.SetActive(true);
  int closes = 0;
  QObject::connect(&Exchange, &ExclusiveExchange::ClosePending, [&] { ++closes; });
  Clock.At(1300, [&] { Exchange.RequestClose(); });
  RunDataLogger();

  FakeDevice& meter = *Devices.Find(QStringLiteral("/dev/L"));
  int blocks = 0;
  for (const Bytes& w : meter.Writes()) blocks += w == CommandBytes('y');
  EXPECT_GT(blocks, 0);
  EXPECT_LT(blocks, memory.Size() / 64);
  EXPECT_FALSE(Records.DataSetTable.HasData);
  EXPECT_EQ(Records.DataSetTable.Count, 0);
  EXPECT_TRUE(Host.RxAttached);
  EXPECT_TRUE(Host.TimerEnabled);
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

}  // namespace
