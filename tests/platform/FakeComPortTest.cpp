// The scripted fake port: only what is not obvious from its interface — when bytes become visible,
// which rule answers, what is lost, and how its errors and receive events mirror the real port's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "Clock.h"
#include "FakeComPort.h"

namespace {

using testing::ElementsAre;

// Members are initialised in declaration order, so the clock exists before the devices and port
// that take it, and the devices exist before the port; every error the port reports ends up as
// text in errors.
struct FakeRig {
  VirtualClock clock;
  FakeDevices devices{clock};
  FakeComPort port{clock, devices};
  std::vector<QString> errors;

  // The handler records each error's message and sets the action the port takes next; with the
  // default caAbort the tests see EAbort thrown, with caFail they see the EComError itself.
  explicit FakeRig(TComAction action = caAbort) {
    port.SetOnError([this, action](TComPort&, const EComError& e, TComAction& a) {
      errors.push_back(QString::fromStdString(e.what()));
      a = action;
    });
  }
  // A bare name becomes a device path (the tests show "A" as "/dev/A"); activating throws when the
  // open fails.
  void Open(const char* name) {
    port.SetDeviceName(TComPort::DevicePath(QString::fromUtf8(name)));
    port.SetActive(true);
  }
  // What a reply wait does: spin on the counter, without processing messages, collecting bytes.
  Bytes Collect(uint32_t ms) {
    // Unsigned subtraction keeps the elapsed time right even if the tick counter wraps, and the
    // loop can end only because the virtual clock moves on between calls.
    Bytes got;
    const uint32_t start = clock.GetTickCount();
    while (clock.GetTickCount() - start < ms) {
      // Only the pending count is read, appended after the bytes already gathered, so chunks
      // arrive in order.
      const int n = port.PendingInputCount();
      if (n == 0) continue;
      const size_t old = got.size();
      got.resize(old + n);
      port.Read(got.data() + old, n);
    }
    return got;
  }
};

TEST(FakeComPortTest, ReplyChunksBecomeVisibleAtTheirTimesToASpinningWait) {
  FakeRig rig;
  // Chunks fall 20 and 60 ms after the write: the first 40 ms window sees "abc" at 20, the second
  // window (40 to 80) sees "defgh" at 60.
  rig.devices.Add("A").OnCommand('V').Reply(20, Text("abc")).Reply(60, Text("defgh"));
  rig.Open("A");
  const Bytes v = CommandBytes('V');
  // Ten bytes is the frame length of CommandBytes, as the trace test's written frame shows.
  rig.port.Write(v.data(), 10);
  EXPECT_EQ(rig.port.PendingInputCount(), 0);
  EXPECT_EQ(rig.Collect(40), Text("abc"));
  EXPECT_EQ(rig.Collect(40), Text("defgh"));
}

TEST(FakeComPortTest, BlockingWaitJumpsToTheDeliveryThatCompletesTheCountOrToTheLimit) {
  FakeRig rig;
  rig.devices.Add("A").OnCommand('V').Reply(20, Text("abc")).Reply(60, Text("defgh"));
  rig.Open("A");
  int messageRounds = 0;
  rig.clock.AddPump([&] { ++messageRounds; });
  const Bytes v = CommandBytes('V');
  rig.port.Write(v.data(), 10);

  // Chunk one brings 3 bytes, chunk two at 60 ms brings the total to 8, which meets 5, so the wait
  // ends there.
  EXPECT_TRUE(rig.port.WaitForInput(5, 1000));
  EXPECT_EQ(rig.clock.Elapsed(), 60u) << "the second chunk brings the count to 5";
  EXPECT_EQ(rig.port.PendingInputCount(), 8);
  EXPECT_TRUE(rig.port.WaitForInput(8, 1000));
  EXPECT_EQ(rig.clock.Elapsed(), 60u) << "already there: no time passes";
  // A ninth byte never comes, so the wait uses its full limit: 60 + 250 = 310 ms.
  EXPECT_FALSE(rig.port.WaitForInput(9, 250));
  EXPECT_EQ(rig.clock.Elapsed(), 310u);
  EXPECT_EQ(messageRounds, 0) << "a reply wait lets no window message through";

  // The disconnect reaches the error handler, and its caAbort action makes the wait throw EAbort.
  rig.devices.Find(QStringLiteral("/dev/A"))->Vanish();
  EXPECT_THROW(rig.port.WaitForInput(1, 100), EAbort);
  EXPECT_THAT(rig.errors, ElementsAre(QStringLiteral("Serial port \"/dev/A\" was disconnected")));
}

TEST(FakeComPortTest, FirstMatchingRuleWithUsesLeftAnswers) {
  FakeRig rig;
  FakeDevice& meter = rig.devices.Add("A");
  // A Once rule answers a single time and is then passed over, so the second K falls to the next K
  // rule; the predicate rule matches ten-byte frames with 'S' second and replies with bytes 1 and
  // 2, 'S' and 0x42, which read "SB".
  meter.OnCommand('K').Once().Reply(1, Text("first"));
  meter.OnCommand('K').Reply(1, Text("again"));
  meter.On([](const Bytes& w) { return w.size() == 10 && w[1] == 'S'; }).Reply(1, [](const Bytes& w) {
    return Bytes(w.begin() + 1, w.begin() + 3);
  });
  rig.Open("A");

  auto exchange = [&](const Bytes& frame) {
    rig.port.Write(frame.data(), static_cast<int>(frame.size()));
    return rig.Collect(10);
  };
  EXPECT_EQ(exchange(CommandBytes('K')), Text("first"));
  EXPECT_EQ(exchange(CommandBytes('K')), Text("again"));
  EXPECT_EQ(exchange(CommandBytes('S', {0x42})), Text("SB")) << "computed from the written frame";
  EXPECT_EQ(exchange(CommandBytes('Z')), Bytes{}) << "no rule: the meter stays silent";
  // Every written frame is recorded, the unanswered 'Z' included.
  EXPECT_EQ(meter.Writes().size(), 4u);
}

TEST(FakeComPortTest, BytesDueWhileNoPortHasTheDeviceOpenAreLost) {
  FakeRig rig;
  FakeDevice& meter = rig.devices.Add("A");
  meter.DeliverAt(10, Text("lost"));
  meter.DeliverAt(100, Text("kept"));
  // At 50 ms the delivery due at 10 has fallen while A was closed and is dropped; the one due at
  // 100 is still ahead.
  rig.clock.RunFor(50);
  rig.Open("A");
  EXPECT_EQ(rig.Collect(100), Text("kept"));
  meter.DeliverAt(0, Text("now"));  // a time already past: delivered at once
  EXPECT_EQ(rig.port.PendingInputCount(), 3);
}

TEST(FakeComPortTest, OpenFailuresAndExclusiveUseNameTheDevice) {
  // The three names fail in different ways: B refuses to open, C is busy, and Z does not exist.
  FakeRig rig(caFail);
  rig.devices.Add("A");
  rig.devices.Add("B").SetOpens(false);
  rig.devices.Add("C").SetBusy(true);
  for (const char* name : {"B", "C", "Z"}) {
    EXPECT_THROW(rig.Open(name), EComError) << name;
    EXPECT_FALSE(rig.port.Active());
  }
  ASSERT_EQ(rig.errors.size(), 3u);
  EXPECT_THAT(rig.errors[0].toStdString(), testing::HasSubstr("/dev/B"));
  EXPECT_THAT(rig.errors[1].toStdString(), testing::HasSubstr("in use"));

  // A second port on the same registry cannot open A while the first holds it; closing the first
  // frees the device.
  FakeComPort second(rig.clock, rig.devices);
  rig.Open("A");
  second.SetDeviceName(QStringLiteral("/dev/A"));
  EXPECT_THROW(second.SetActive(true), EComError);
  rig.port.SetActive(false);
  second.SetActive(true);
  EXPECT_TRUE(second.Active());
}

TEST(FakeComPortTest, VanishedDeviceIsOnePortErrorThenAClosedPort) {
  FakeRig rig;
  FakeDevice& meter = rig.devices.Add("A");
  // The device vanishes as the K frame arrives, so the next port call is the one that reports it.
  meter.OnCommand('K').Do([](FakeDevice& d) { d.Vanish(); });
  rig.Open("A");
  const Bytes k = CommandBytes('K');
  rig.port.Write(k.data(), 10);
  EXPECT_THROW(rig.port.PendingInputCount(), EAbort);
  EXPECT_FALSE(rig.port.Active());
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_THAT(rig.errors[0].toStdString(), testing::HasSubstr("disconnected"));
  rig.port.PurgeInput();  // harmless on a closed port
  EXPECT_THROW(rig.port.Write(k.data(), 10), EAbort);
  // Each call on the closed port reports again, so the count rises to two.
  EXPECT_EQ(rig.errors.size(), 2u);
  EXPECT_THROW(rig.port.SetActive(true), EAbort) << "a vanished device cannot be opened";
  meter.Reappear();
  rig.port.SetActive(true);
  EXPECT_TRUE(rig.port.Active());
}

TEST(FakeComPortTest, AutoDispatchRunsTheHandlerOneRunAtATimeAndOnlyWhileAttached) {
  FakeRig rig;
  FakeDevice& meter = rig.devices.Add("A");
  rig.Open("A");
  rig.port.SetAutoDispatch(true);
  // With auto dispatch on but no receive handler, the five bytes simply stay pending.
  meter.DeliverAt(10, Text("12345"));
  rig.clock.RunFor(50);
  EXPECT_EQ(rig.port.PendingInputCount(), 5) << "no handler: the bytes wait";

  int depth = 0, maxDepth = 0;
  Bytes got;
  // Each run reads what is pending and schedules one more byte 5 ms on; below 8 bytes it delays 20
  // ms, letting clock pumps run, and maxDepth stays 1 only if no run starts inside another.
  rig.port.SetOnRxChar([&](TComPort& port, int count) {
    maxDepth = std::max(maxDepth, ++depth);
    Bytes chunk(count);
    port.Read(chunk.data(), count);
    got.insert(got.end(), chunk.begin(), chunk.end());
    meter.DeliverAfter(5, Text("x"));
    if (got.size() < 8) Delay(rig.clock, 20);  // messages run; the handler must not re-enter
    --depth;
  });
  rig.clock.RunFor(200);
  EXPECT_EQ(maxDepth, 1);
  EXPECT_GE(got.size(), 8u);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 5), Text("12345"));

  meter.Vanish();
  // Two rounds after the device vanishes still give a single error.
  rig.clock.RunFor(10);
  rig.clock.RunFor(10);
  EXPECT_EQ(rig.errors.size(), 1u) << "the receive watch reports a vanished device once";
  EXPECT_FALSE(rig.port.Active());
}

TEST(FakeComPortTest, TraceRecordsEveryPortActionWithItsVirtualTime) {
  FakeRig rig;
  rig.devices.Add("A");
  rig.devices.Add("B").SetBusy(true);
  // Trace lines carry the virtual time, here 7 from this advance.
  rig.clock.Advance(7);
  rig.Open("A");
  const Bytes k = CommandBytes('K');
  rig.port.Write(k.data(), 10);
  rig.port.SetActive(false);
  EXPECT_THROW(rig.Open("B"), EAbort);
  EXPECT_THAT(rig.devices.TraceLines(),
              ElementsAre("7 /dev/A open", "7 /dev/A write 02 4B 00 00 00 00 00 00 00 03", "7 /dev/A close",
                          "7 /dev/B open-failed: Serial port \"/dev/B\" is in use by another program"));
}

TEST(FakeComPortTest, HexHelpersRejectMalformedText) {
  // Pairs of hex digits are read in either case with spaces optional between pairs; an odd digit
  // count, a split pair or a non-hex digit throws.
  EXPECT_EQ(Hex("02 4b00 FF"), (Bytes{0x02, 0x4B, 0x00, 0xFF}));
  EXPECT_EQ(ToHex(Bytes{0x02, 0xAB}), "02 AB");
  for (const char* bad : {"0", "0 2", "zz", "02 4"}) EXPECT_THROW(Hex(bad), std::invalid_argument) << bad;
}

}  // namespace
