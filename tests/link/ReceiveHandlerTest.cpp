// The receive handler on a fake port: frames cut from what arrives, acknowledged one for one,
// shown while the link is up, and the link re-established when a frame comes while it is down.
#include <gtest/gtest.h>

#include <ostream>

#include "LinkTestBench.h"
#include "PanelKeyExchange.h"

namespace {

Bytes Part(const Bytes& b, size_t from, size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

struct ReceiveCase {
  const char* name;
  uint8_t protocol;
  std::vector<Bytes> events;      // the bytes waiting at each receive event
  std::vector<std::string> acks;  // the letters on the wire after each event
  std::vector<Bytes> shown;       // frames handed to the panel, in order
  bool frameReceived;             // FrameReceived after the last event
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

std::vector<ReceiveCase> ReceiveCases() {
  return {
      {"JunkThenFrame", 200, {Concat({Hex("FF 00 41 03"), kFrameA})}, {"X"}, {kFrameA}, true},
      {"TwoFramesInOneEvent", 200, {Concat({kFrameA, kFrameB})}, {"XX"}, {kFrameA, kFrameB}, true},
      {"FrameSplitOverTwoEvents",
       200,
       {Part(kFrameA, 0, 6), Part(kFrameA, 6, 11)},
       {"", "X"},
       {kFrameA},
       true},
      {"StartByteWithoutEndByte", 200, {Concat({Hex("02"), kFrameA})}, {"X"}, {kFrameA}, true},
      {"WrongChecksumAcknowledgedAndShown", 200, {kBadSum}, {"X"}, {kBadSum}, false},
      {"WrongChecksumAfterAGoodFrame", 200, {Concat({kFrameA, kBadSum})}, {"XX"}, {kFrameA, kBadSum}, false},
      {"GoodFrameAfterAWrongChecksum", 200, {Concat({kBadSum, kFrameA})}, {"XX"}, {kBadSum, kFrameA}, true},
      {"Protocol100TenByteFrames", 100, {Concat({kShortA, kShortA})}, {"XX"}, {kShortA, kShortA}, true},
      {"Protocol100DropsElevenByteFrames", 100, {kFrameA}, {""}, {}, false},
  };
}

class ReceiveTable : public LinkTest, public ::testing::WithParamInterface<ReceiveCase> {};

}  // namespace

TEST_P(ReceiveTable, AcknowledgesAndShowsFrames) {
  const ReceiveCase& c = GetParam();
  FakeDevice& meter = ConnectTo("A");
  records.MeterLink.ProtocolVersion = c.protocol;
  const size_t length = c.protocol == 100 ? 10 : 11;

  for (size_t i = 0; i < c.events.size(); ++i) {
    meter.DeliverAfter(0, c.events[i]);
    ReceiveEvent();
    EXPECT_EQ(Letters(meter), c.acks[i]) << "after event " << i;
    EXPECT_LT(records.MeterLink.RxBuffer.size(), length);
  }
  ASSERT_EQ(window.Displayed.size(), c.shown.size());
  for (size_t i = 0; i < c.shown.size(); ++i)
    EXPECT_EQ(ToHex(Bytes(window.Displayed[i].begin(), window.Displayed[i].begin() + length)),
              ToHex(c.shown[i]));
  EXPECT_EQ(records.MeterLink.FrameReceived, c.frameReceived);
  EXPECT_TRUE(window.RxBusySeen);
  EXPECT_FALSE(records.MeterLink.RxBusy);
  EXPECT_TRUE(records.MeterLink.Connected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiveTable, ::testing::ValuesIn(ReceiveCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using ReceiveHandler = LinkTest;

TEST_F(ReceiveHandler, TakesAtMost256BytesPerEvent) {
  FakeDevice& meter = ConnectTo("A");
  Bytes many;
  for (int i = 0; i < 27; ++i) many = Concat({many, kFrameA});  // 297 bytes waiting
  meter.DeliverAfter(0, many);

  ReceiveEvent();
  EXPECT_EQ(Letters(meter).size(), 23u);  // 256 bytes: 23 frames and 3 bytes of the next
  EXPECT_EQ(records.MeterLink.RxBuffer.size(), 3u);
  EXPECT_EQ(port.PendingInputCount(), 297 - 256);

  ReceiveEvent();
  EXPECT_EQ(Letters(meter).size(), 27u);
  EXPECT_TRUE(records.MeterLink.RxBuffer.empty());
  EXPECT_EQ(window.Displayed.size(), 27u);
}

TEST_F(ReceiveHandler, FrameWhileLinkDownReestablishesTheLinkFirst) {
  FakeDevice& meter = ConnectTo("A");
  window.Ports = QStringList{"A"};
  records.MeterLink.Connected = false;
  records.RealTimePlot.Running = true;
  window.NoLinkLabel = true;
  window.TimerEnabled = true;
  meter.OnCommand('K').Reply(20, Text("527\r"));
  meter.OnCommand('V').Reply(30, VersionReply(11, 100));

  meter.DeliverAfter(0, kFrameA);
  ReceiveEvent();

  EXPECT_EQ(Letters(meter), "XKVaX");
  ASSERT_EQ(window.Displayed.size(), 1u);
  EXPECT_EQ(ToHex(Bytes(window.Displayed[0].begin(), window.Displayed[0].end())), ToHex(kFrameA));
  EXPECT_TRUE(records.MeterLink.Connected);
  // The version read on the way applies from the next event on; this run keeps 11-byte frames.
  EXPECT_EQ(records.MeterLink.ProtocolVersion, 100);
  EXPECT_TRUE(records.MeterLink.RxBuffer.empty());

  // When each frame went out: 'K' after the 100 ms pause, 'V' once the 1 s wait for the model
  // is over, 'a' as soon as the version reply is in.
  std::vector<VirtualClock::Ms> at;
  for (const WireEvent& e : devices.Trace())
    if (e.kind == WireEvent::Write) at.push_back(e.time);
  ASSERT_EQ(at.size(), 5u);
  EXPECT_GT(at[1] - at[0], 100u);
  EXPECT_LT(at[1] - at[0], 110u);
  EXPECT_GT(at[2] - at[1], 1000u);
  EXPECT_LT(at[2] - at[1], 1010u);
  EXPECT_GE(at[3] - at[2], 30u);
  EXPECT_LT(at[3] - at[2], 40u);

  // Timer and receive handler were off for the exchange and are back; the window follows the link.
  const std::vector<std::string> expected{"timer off",    "detach",    "attach",
                                          "timer on",     "status0 A", "status1 On Connection",
                                          "label hidden", "pause on",  "run off"};
  EXPECT_EQ(window.Events, expected);
  EXPECT_TRUE(port.HasOnRxChar());
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_FALSE(records.MeterLink.RxBusy);
}

TEST_F(ReceiveHandler, DeviceVanishingDuringTheReHandshakeLeavesNothingStuck) {
  FakeDevice& meter = ConnectTo("A");
  records.MeterLink.Connected = false;
  window.TimerEnabled = true;
  meter.OnCommand('K').Do([](FakeDevice& d) { d.Vanish(); });
  RecordedBoxes boxes;

  meter.DeliverAfter(0, kFrameA);
  ReceiveEvent();

  EXPECT_TRUE(boxes.Errors.isEmpty()) << boxes.Errors.join(", ").toStdString();

  EXPECT_EQ(Letters(meter), "XK");
  EXPECT_FALSE(records.MeterLink.Connected);
  EXPECT_FALSE(records.MeterLink.RxBusy);
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_TRUE(port.HasOnRxChar());
  EXPECT_TRUE(window.Displayed.empty());
  // The bytes already taken in stay for the next run.
  EXPECT_EQ(ToHex(records.MeterLink.RxBuffer), ToHex(kFrameA));
}

TEST_F(ReceiveHandler, PanelKeyDuringTheReHandshakeFindsNoConnection) {
  FakeDevice& meter = ConnectTo("A");
  records.MeterLink.Connected = false;
  window.TimerEnabled = true;
  meter.OnCommand('K').Reply(20, Text("527\r"));
  meter.OnCommand('V').Reply(30, VersionReply(11, 200));
  // Pressed inside the re-handshake's first pause, which lets window messages run.
  std::vector<PanelKeyResult> keys;
  clock.After(50, [&] { keys.push_back(SendPanelKey(link.MainPortParts(), records.LiveReading, 'H')); });

  meter.DeliverAfter(0, kFrameA);
  ReceiveEvent();

  EXPECT_EQ(keys, std::vector<PanelKeyResult>{PanelKeyResult::NoConnection});
  EXPECT_EQ(Letters(meter), "XKVaX");
  EXPECT_FALSE(records.LiveReading.Status.Hold);
  EXPECT_TRUE(records.MeterLink.Connected);
  EXPECT_EQ(window.Displayed.size(), 1u);
}
