// Identification, the start-up port search, the user's port change and the link's start-up steps,
// on fake devices and virtual time.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "LinkTestBench.h"
#include "MeterIdentification.h"

namespace {

// Makes a fake device answer like the meter: "527\r" 20 ms after 'K' and an 11-byte version reply
// 30 ms after 'V', whose byte 10 carries the protocol version.
void ActAsMeter(FakeDevice& d, uint8_t version = 200) {
  d.OnCommand('K').Reply(20, Text("527\r"));
  d.OnCommand('V').Reply(30, VersionReply(11, version));
}

// ---- IdentifyMeter ---------------------------------------------------------------------------

struct IdentifyCase {
  const char* name;
  // The text the meter answered to 'K', handed to IdentifyMeter.
  QByteArray reply;
  std::vector<std::pair<VirtualClock::Ms, Bytes>> versionReply;  // chunks after 'V'
  // The model the settings name; 527 agrees with the meter.
  int settingsModel;
  bool identified;
  uint8_t protocolAfter;  // starting from 200
};

void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << c.name; }

// Worked cases: the protocol version changes only when a full 11-byte reply arrives within 3 s,
// taking its byte 10 (the split reply ends in 0x64, 100); ten bytes, silence or a reply at 3100 ms
// leave 200, and even an empty 'K' text still counts as identified.
std::vector<IdentifyCase> IdentifyCases() {
  return {
      {"EmptyTextStillReadsTheVersion", "", {{30, VersionReply(11, 150)}}, 527, true, 150},
      {"ElevenBytesSelectProtocol100", "527\r", {{30, VersionReply(11, 100)}}, 527, true, 100},
      {"TenBytesLeaveTheVersion", "527\r", {{30, VersionReply(10, 100)}}, 527, true, 200},
      {"NoReplyLeavesTheVersion", "527\r", {}, 527, true, 200},
      {"ReplyInTwoPartsIsAwaited",
       "527\r",
       {{10, Bytes(5, 0x30)}, {2000, Hex("30 30 30 30 30 64")}},
       527,
       true,
       100},
      {"ReplyAfterThreeSecondsIsTooLate", "527\r", {{3100, VersionReply(11, 100)}}, 527, true, 200},
      // Only a settings file that names another model could make identification fail.
      {"OtherModelRefusedWhenSettingsDisagree", "612\r", {{30, VersionReply(11, 100)}}, 600, false, 200},
  };
}

class IdentifyTable : public LinkTest, public ::testing::WithParamInterface<IdentifyCase> {};

}  // namespace

TEST_P(IdentifyTable, JudgesTheReplyAndReadsTheVersion) {
  const IdentifyCase& c = GetParam();
  FakeDevice& meter = ConnectTo("A");
  auto& rule = meter.OnCommand('V');
  for (const auto& chunk : c.versionReply) rule.Reply(chunk.first, chunk.second);
  records.AppSettings.Model = c.settingsModel;
  records.MeterLink.ChannelCount = 0;
  int messageRounds = 0;
  // The pump runs whenever the code under test lets window messages through, so the count shows
  // whether the wait spun without them.
  clock.AddPump([&] { ++messageRounds; });

  const VirtualClock::Ms before = clock.Elapsed();
  // The 'K' reply is already read; IdentifyMeter gets the main port's parts of the link and the
  // settings.
  EXPECT_EQ(IdentifyMeter(link.MainPortParts(), records.AppSettings, c.reply), c.identified);

  // The model is 527 after every case, refused or not.
  EXPECT_EQ(records.MeterLink.Model, 527);
  EXPECT_EQ(records.MeterLink.ProtocolVersion, c.protocolAfter);
  // Only on success is 'V' sent and three channels set; a refused model sends nothing and leaves
  // ChannelCount at 0.
  EXPECT_EQ(Letters(meter), c.identified ? "V" : "");
  EXPECT_EQ(records.MeterLink.ChannelCount, c.identified ? 3 : 0);
  // The version wait spins without letting any window message through, and gives up after 3 s.
  EXPECT_EQ(messageRounds, 0);
  // The 3 s limit with 5 ms of slack.
  EXPECT_LE(clock.Elapsed() - before, 3005u);
}

INSTANTIATE_TEST_SUITE_P(Cases, IdentifyTable, ::testing::ValuesIn(IdentifyCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The wall clock is set back by 1/24 of a day, an hour, a second into the wait; the wait still
// ends near 3 s, so it must measure elapsed virtual time rather than wall time.
TEST_F(LinkTest, VersionWaitIsNotHeldByAClockSetBack) {
  FakeDevice& meter = ConnectTo("A");  // never answers 'V'
  bool setBack = false;
  clock.AddListener([&](VirtualClock::Ms now) {
    if (!setBack && now >= 1000) {
      setBack = true;
      clock.ShiftWallClock(-1.0 / 24);  // summer time ends during the wait
    }
  });

  EXPECT_TRUE(IdentifyMeter(link.MainPortParts(), records.AppSettings, "527\r"));

  EXPECT_TRUE(setBack);
  EXPECT_LE(clock.Elapsed(), 3010u);
  EXPECT_EQ(Letters(meter), "V");
  // With no reply the version keeps its default, 200.
  EXPECT_EQ(records.MeterLink.ProtocolVersion, 200);
}

// ---- AutoSearchPort --------------------------------------------------------------------------

namespace {

struct SearchCase {
  const char* name;
  QStringList ports;
  std::function<void(FakeDevices&)> setUp;
  // Port index stored before the search and used as the fallback; values outside the list fall
  // back to 0.
  int storedPortIndex;
  bool connected;
  int portIndex;
  // Ports that fail to open or are busy are removed from the list; ports that stay silent are
  // kept.
  QStringList portsLeft;
  QString status0;
  QString status1;
  QString openDevice;  // empty: the port ends closed
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// Worked cases: the status shows "/dev/" plus the port name (just "/dev/" with no ports); with no
// meter the stored index is kept when it lies within the list, so 1 stays 1 while 5 and -2 become
// 0; a five-byte 'K' reply with two stray bytes before the model is accepted, while a bare
// three-byte one is refused.
std::vector<SearchCase> SearchCases() {
  // Two devices that open but never answer.
  const auto silent = [](FakeDevices& d) {
    d.Add("A");
    d.Add("B");
  };
  return {
      {"NoPorts", {}, [](FakeDevices&) {}, 2, false, 0, {}, "/dev/", "Off Connection", ""},
      {"UnopenableFirstPortMeterOnSecond",
       {"A", "B", "C"},
       [](FakeDevices& d) {
         // A is dropped from the list yet still counts in PortIndex, which ends at 1 for B.
         d.Add("A").SetOpens(false);
         ActAsMeter(d.Add("B"));
         d.Add("C");
       },
       0,
       true,
       1,
       {"B", "C"},
       "/dev/B",
       "On Connection",
       "/dev/B"},
      {"BusyPortIsRemovedToo",
       {"A", "B"},
       [](FakeDevices& d) {
         // A busy port is dropped too; with B silent, the fallback index 0 now points at B.
         d.Add("A").SetBusy(true);
         d.Add("B");
       },
       0,
       false,
       0,
       {"B"},
       "/dev/B",
       "Off Connection",
       "/dev/B"},
      {"StrayBytesBeforeTheModelAccepted",
       {"A"},
       [](FakeDevices& d) { d.Add("A").OnCommand('K').Reply(20, Hex("00 FF 35 32 37")); },
       0,
       true,
       0,
       {"A"},
       "/dev/A",
       "On Connection",
       "/dev/A"},
      {"ThreeByteReplyRefused",
       {"A"},
       [](FakeDevices& d) { d.Add("A").OnCommand('K').Reply(20, Text("527")); },
       0,
       false,
       0,
       {"A"},
       "/dev/A",
       "Off Connection",
       "/dev/A"},
      {"ModelSplitOverTwoPortsAccepted",
       {"A", "B"},
       [](FakeDevices& d) {
         // The answer gathers across ports: "xx52" from A and "7abc" from B together complete the
         // model, so the link settles on B.
         d.Add("A").OnCommand('K').Reply(20, Text("xx52"));
         d.Add("B").OnCommand('K').Reply(20, Text("7abc"));
       },
       0,
       true,
       1,
       {"A", "B"},
       "/dev/B",
       "On Connection",
       "/dev/B"},
      {"StoredPortBeyondTheListFallsBackToTheFirst",
       {"A", "B"},
       silent,
       5,
       false,
       0,
       {"A", "B"},
       "/dev/A",
       "Off Connection",
       "/dev/A"},
      {"StoredPortIsTheFallback",
       {"A", "B"},
       silent,
       1,
       false,
       1,
       {"A", "B"},
       "/dev/B",
       "Off Connection",
       "/dev/B"},
      {"NegativeStoredPortFallsBackToTheFirst",
       {"A", "B"},
       silent,
       -2,
       false,
       0,
       {"A", "B"},
       "/dev/A",
       "Off Connection",
       "/dev/A"},
      // A device that vanishes once open counts as one that answered nothing.
      {"DeviceVanishingOnTheRequestIsPassedOver",
       {"A", "B"},
       [](FakeDevices& d) {
         // Vanishing on 'K' counts as silence, and the search goes on to B.
         d.Add("A").OnCommand('K').Do([](FakeDevice& a) { a.Vanish(); });
         ActAsMeter(d.Add("B"));
       },
       0,
       true,
       1,
       {"A", "B"},
       "/dev/B",
       "On Connection",
       "/dev/B"},
      // ... and what it said before it went must not make the next port's reply a match.
      {"DeviceVanishingAfterAnsweringLendsNothingToTheNext",
       {"A", "B"},
       [](FakeDevices& d) {
         // A answers 'K' correctly but vanishes on 'V'; B's "zzzz" must not complete a match with
         // A's text, and the port ends closed.
         FakeDevice& a = d.Add("A");
         a.OnCommand('K').Reply(20, Text("527\r"));
         a.OnCommand('V').Do([](FakeDevice& x) { x.Vanish(); });
         d.Add("B").OnCommand('K').Reply(20, Text("zzzz"));
       },
       0,
       false,
       0,
       {"A", "B"},
       "/dev/A",
       "Off Connection",
       ""},
  };
}

class SearchTable : public LinkTest, public ::testing::WithParamInterface<SearchCase> {};

}  // namespace

TEST_P(SearchTable, FindsTheMeterOrFallsBack) {
  const SearchCase& c = GetParam();
  c.setUp(devices);
  window.Ports = c.ports;
  records.MeterLink.PortIndex = c.storedPortIndex;
  // Cleared so the check below shows the search sets 527 however it ends.
  records.MeterLink.Model = 0;
  // Collects the message boxes shown during the search; none may be an error.
  RecordedBoxes boxes;

  link.AutoSearchPort();

  EXPECT_EQ(records.MeterLink.Connected, c.connected);
  EXPECT_EQ(records.MeterLink.PortIndex, c.portIndex);
  EXPECT_EQ(records.MeterLink.Model, 527);
  EXPECT_EQ(window.Ports, c.portsLeft);
  EXPECT_EQ(window.Status[0], c.status0);
  EXPECT_EQ(window.Status[1], c.status1);
  // Compares the open device, or an empty string when the port ends closed.
  EXPECT_EQ(port.Active() ? port.DeviceName() : QString(), c.openDevice);
  EXPECT_EQ(window.RunEnabled, c.connected);
  if (c.connected) {
    // The combo box shows the port name without the five characters of "/dev/".
    EXPECT_EQ(window.CurrentPortText(), c.status0.mid(5));
  }
  // However it ended: the splash is gone, once, and the cursor is back. The hourglass showed only
  // while there were ports to try.
  EXPECT_EQ(window.SplashCloses, 1);
  EXPECT_FALSE(window.Hourglass);
  const auto hourglass = std::count(window.Events.begin(), window.Events.end(), "hourglass");
  // The hourglass appears once when there are ports to try and never with an empty list.
  EXPECT_EQ(hourglass, c.ports.isEmpty() ? 0 : 1);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchTable, ::testing::ValuesIn(SearchCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using PortSearch = LinkTest;

// A stays silent and B answers as a protocol-100 meter, so the search ends on B.
TEST_F(PortSearch, WireTraceOfASearchThatFindsTheMeterOnTheSecondPort) {
  devices.Add("A");  // opens, never answers
  ActAsMeter(devices.Add("B"), 100);
  window.Ports = QStringList{"A", "B", "C"};

  link.AutoSearchPort();

  // Each attempt: 300 ms after choosing the port it opens, sends 'K' and reads 500 ms later.
  struct Step {
    WireEvent::Kind kind;
    const char* device;
    const char* letter;
    VirtualClock::Ms after;  // ms after the previous step, at least
  };
  // A silent port is closed 500 ms after 'K'; on the meter's port the input is purged instead, 'V'
  // follows at once, and the second purge comes after the 30 ms ActAsMeter takes to reply.
  const std::vector<Step> expected{
      {WireEvent::Open, "/dev/A", "", 300},  {WireEvent::Write, "/dev/A", "K", 0},
      {WireEvent::Close, "/dev/A", "", 500}, {WireEvent::Open, "/dev/B", "", 300},
      {WireEvent::Write, "/dev/B", "K", 0},  {WireEvent::PurgeInput, "/dev/B", "", 500},
      {WireEvent::Write, "/dev/B", "V", 0},  {WireEvent::PurgeInput, "/dev/B", "", 30},
  };
  const auto& trace = devices.Trace();
  ASSERT_EQ(trace.size(), expected.size()) << ::testing::PrintToString(devices.TraceLines());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(devices.TraceLines()[i]);
    EXPECT_EQ(trace[i].kind, expected[i].kind);
    EXPECT_EQ(trace[i].device.toStdString(), expected[i].device);
    // Only writes carry a letter to compare.
    if (*expected[i].letter) {
      EXPECT_EQ(trace[i].bytes, CommandBytes(expected[i].letter[0]));
    }
    // Gap to the previous event, the first measured from time 0.
    const VirtualClock::Ms gap = trace[i].time - (i ? trace[i - 1].time : 0);
    EXPECT_GE(gap, expected[i].after);
    // Allows 10 ms of slack over each minimum gap.
    EXPECT_LE(gap, expected[i].after + 10);
  }
  EXPECT_EQ(records.MeterLink.ProtocolVersion, 100);
  EXPECT_EQ(devices.Add("C").OpenCount(), 0);
}

// ---- ComboBoxDeviceNameChange -----------------------------------------------------------------

TEST_F(PortSearch, UserPortChangeMovesThePortAndKeepsTheLinkState) {
  // Port A is open with the link up, and the user picks B.
  ConnectTo("A");
  devices.Add("B");
  window.Ports = QStringList{"A", "B", "C"};
  window.Current = 1;

  link.ComboBoxDeviceNameChange();

  EXPECT_EQ(port.DeviceName(), "/dev/B");
  EXPECT_TRUE(port.Active());
  EXPECT_EQ(records.MeterLink.PortIndex, 1);
  EXPECT_TRUE(records.MeterLink.Connected);  // the watchdog finds out by itself
  // The receive handler is bound again on the new port.
  EXPECT_TRUE(port.HasOnRxChar());

  // A port that does not open leaves the port closed, silently.
  window.Current = 2;
  // C fails to open: the port stays closed, but PortIndex still follows the choice.
  devices.Add("C").SetOpens(false);
  link.ComboBoxDeviceNameChange();
  EXPECT_FALSE(port.Active());
  EXPECT_EQ(records.MeterLink.PortIndex, 2);
}

// While a watchdog tick is marked busy, the change waits with virtual time running and moves the
// port only once TimerBusy clears at 50 ms.
TEST_F(PortSearch, UserPortChangeWaitsForARunningTickProcessingMessages) {
  ConnectTo("A");
  devices.Add("B");
  window.Ports = QStringList{"A", "B"};
  window.Current = 1;
  records.MeterLink.TimerBusy = true;
  bool portWasStillOnA = false;
  clock.After(50, [&] {
    portWasStillOnA = port.DeviceName() == "/dev/A" && port.Active();
    records.MeterLink.TimerBusy = false;
  });

  link.ComboBoxDeviceNameChange();

  EXPECT_TRUE(portWasStillOnA);
  EXPECT_GE(clock.Elapsed(), 50u);
  EXPECT_EQ(port.DeviceName(), "/dev/B");
}

// ---- Start-up --------------------------------------------------------------------------------

TEST_F(PortSearch, StartUpWithAMeterStartsStreamingAfterAttachingTheHandler) {
  // A cannot open; B acts as the meter.
  devices.Add("A").SetOpens(false);
  FakeDevice& meter = devices.Add("B");
  ActAsMeter(meter);
  bool attachedWhenStreamingStarted = false;
  // Records whether the receive handler was bound when the streaming command 'a' arrived.
  meter.OnCommand('a').Do([&](FakeDevice&) { attachedWhenStreamingStarted = port.HasOnRxChar(); });
  window.Ports = QStringList{"A", "B"};
  // A handler bound beforehand must be detached before the search, as the first event shows.
  port.SetOnRxChar([](TComPort&, int) {});

  link.ConnectAtStartUp();

  // 'K' and 'V' identify the meter; 'a' starts streaming.
  EXPECT_EQ(Letters(meter), "KVa");
  EXPECT_TRUE(attachedWhenStreamingStarted);
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_FALSE(window.NoLinkLabel);
  EXPECT_TRUE(window.RunEnabled);
  EXPECT_FALSE(window.PauseEnabled);
  EXPECT_EQ(window.SplashCloses, 1);
  // Order matters: the timer starts before the handler is attached, and Run is switched on both
  // during the search and again after Pause is switched off.
  const std::vector<std::string> expected{
      "detach", "hourglass",    "run on",    "status0 /dev/B", "status1 On Connection", "cursor", "timer on",
      "attach", "label hidden", "pause off", "run on"};
  EXPECT_EQ(window.Events, expected);
}

// With a silent port the handler stays detached but the timer still runs, so the watchdog can
// bring the link up later; rfind(prefix, 0) is 0 only for an event starting with that prefix, so
// the loop below fails on any Run or Pause event.
TEST_F(PortSearch, StartUpWithoutAMeterShowsNoConnectionAndStillRunsTheWatchdog) {
  devices.Add("A");
  window.Ports = QStringList{"A"};
  port.SetOnRxChar([](TComPort&, int) {});

  link.ConnectAtStartUp();

  EXPECT_FALSE(records.MeterLink.Connected);
  EXPECT_FALSE(port.HasOnRxChar());
  EXPECT_TRUE(window.TimerEnabled);
  EXPECT_TRUE(window.NoLinkLabel);
  EXPECT_EQ(window.Status[1], "Off Connection");
  // Run and Pause keep their start-up states until the watchdog brings the link up.
  for (const std::string& e : window.Events) EXPECT_TRUE(e.rfind("run", 0) && e.rfind("pause", 0)) << e;
  EXPECT_EQ(window.SplashCloses, 1);
}
