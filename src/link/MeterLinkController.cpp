#include "MeterLinkController.h"

#include <QString>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Errors.h"
#include "MeterIdentification.h"

namespace {

// Sets a busy flag for the lifetime of a handler run and puts back what it found, also when a
// port error cuts the run short.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
  ~BusyScope() { flag_ = previous_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& flag_;
  bool previous_;
};

constexpr int kReceiveArea = 256;      // bytes taken per receive event
constexpr int kSearchReplyArea = 256;  // bytes of a port's answer to 'K' during the search
constexpr int kIdentifyReplyLength = 4;
constexpr int kMissedTicksForLoss = 5;
constexpr int kLowestMissedTicks = -1;
constexpr int kMinimumInterval = 500;

RealTimeSample SampleOf(const TLiveChannel& channel) {
  return RealTimeSample{static_cast<float>(channel.Value), channel.Overload, channel.OutOfRange};
}

}  // namespace

MeterLinkController::MeterLinkController(TComPort& port, Clock& clock, TSharedRecords& records,
                                         LinkWindow& window, LinkTimer& timer, LiveViews& views)
    : port_(port),
      clock_(clock),
      link_(records.MeterLink),
      plot_(records.RealTimePlot),
      reading_(records.LiveReading),
      settings_(records.AppSettings),
      window_(window),
      timer_(timer),
      views_(views) {}

void MeterLinkController::Comm2Error(TComPort&, const EComError&, TComAction& action) { action = caAbort; }

void MeterLinkController::ClosePortQuietly() {
  IgnoringPortErrors([&] { port_.SetActive(false); });
}

void MeterLinkController::MovePortTo(const QString& portName) {
  if (port_.Active()) ClosePortQuietly();
  IgnoringPortErrors([&] { port_.SetDeviceName(TComPort::DevicePath(portName)); });
}

void MeterLinkController::SetNoLinkLabel(bool visible) {
  if (views_.PanelOpen()) views_.SetNoLinkLabelVisible(visible);
}

void MeterLinkController::ShowRunControlsFromRunning() {
  window_.SetPauseEnabled(plot_.Running);
  window_.SetRunEnabled(!plot_.Running);
}

// ---- Receive handler ----------------------------------------------------------------------------

void MeterLinkController::Comm2RxChar() {
  const size_t length = LiveFrameLength(link_.ProtocolVersion);
  BusyScope busy(link_.RxBusy);

  const QByteArray received = ReadWaiting(port_, kReceiveArea);
  link_.RxBuffer.insert(link_.RxBuffer.end(), received.begin(), received.end());

  CutFrames(link_.RxBuffer, length, [&](const TCutFrame& frame) {
    link_.FrameReceived = frame.ChecksumOk;
    if (port_.Active()) WriteCommand(port_, 'X');
    if (link_.Connected) {
      views_.DisplayFrame(frame.Bytes);
      return FrameUse::Taken;
    }
    // Once the link is up, the next pass takes the frame again. A meter that was not accepted
    // loses it rather than be asked again and again.
    ReHandshake();
    return link_.Connected ? FrameUse::Kept : FrameUse::Taken;
  });
}

void MeterLinkController::ReHandshake() {
  // The exchange owns the port: no watchdog tick and no receive event until it is over. The
  // handler is given back before the input is purged and streaming asked for again.
  PortTakeOver takeOver(MainPortParts(), {IdleWaits::None,
                                          TakeOverPlan::DetachHandler,
                                          {{GiveBackStep::ReattachHandler},
                                           {GiveBackStep::PurgeInput, GiveBack::When::NormalEndOnly},
                                           {GiveBackStep::StartStreaming, GiveBack::When::NormalEndOnly},
                                           {GiveBackStep::StartTimer}}});
  if (!takeOver.Held()) return;

  port_.PurgeInput();
  Delay(clock_, 100);
  WriteCommand(port_, 'K');
  Delay(clock_, 1000);
  QByteArray reply;
  if (port_.PendingInputCount() >= kIdentifyReplyLength) reply = ReadWaiting(port_, kIdentifyReplyLength);
  link_.Connected = Identify(reply);
  takeOver.Finish();

  if (link_.Connected) {
    window_.SetStatusText(0, window_.CurrentPortText());
    window_.SetStatusText(1, QStringLiteral("On Connection"));
    // Like the watchdog's own re-identification, or the panel would go on saying "No Connection"
    // and Pause would stay disabled while graphing runs.
    SetNoLinkLabel(false);
    ShowRunControlsFromRunning();
  }
}

// ---- Identification and port search -------------------------------------------------------------

bool MeterLinkController::Identify(const QByteArray& reply) {
  return IdentifyMeter(MainPortParts(), settings_, reply);
}

void MeterLinkController::AutoSearchPort() {
  const int attempts = window_.PortCount();
  // The hourglass is seen only while ports are tried, with their pauses; a search of no port
  // ends before anything could show it, and its cursor would be loaded for nothing.
  const bool hourglass = attempts > 0;
  if (hourglass) window_.SetHourglassCursor(true);
  // However the search ends, the splash goes and the cursor comes back.
  struct SearchEnd {
    LinkWindow& window;
    bool hourglass;
    ~SearchEnd() {
      window.CloseSplash();
      if (hourglass) window.SetHourglassCursor(false);
    }
  } searchEnd{window_, hourglass};

  link_.Connected = false;
  QByteArray collected;  // replies of every port tried: "527" may arrive split over two ports

  int entry = 0;  // removed entries let the next one move into their place
  for (int attempt = 0; attempt < attempts && entry < window_.PortCount(); ++attempt) {
    window_.SelectPort(entry);
    MovePortTo(window_.PortText(entry));
    Delay(clock_, 300);
    if (!IgnoringPortErrors([&] { port_.SetActive(true); }) || !port_.Active()) {
      window_.RemovePort(entry);
      continue;
    }

    const int collectedBefore = collected.size();
    bool found = false;
    const bool portWorked = IgnoringPortErrors([&] {
      WriteCommand(port_, 'K');
      Delay(clock_, 500);
      const QByteArray reply = ReadWaiting(port_, kSearchReplyArea);
      if (reply.size() < kIdentifyReplyLength) return;
      collected += reply;
      if (!collected.contains("527")) return;
      link_.Model = 527;
      Identify(reply);  // for the protocol version; the reply already told it is the meter
      found = true;
    });
    if (portWorked && found) {
      window_.SetRunEnabled(true);
      link_.Connected = true;
      link_.PortIndex = attempt;
      break;
    }
    // A device that vanished mid-attempt answered nothing, and what it did say must not help
    // the next port to a match.
    if (!portWorked) collected.truncate(collectedBefore);
    ClosePortQuietly();
    ++entry;
  }

  if (link_.Connected) {
    window_.SetStatusText(0, port_.DeviceName());
    window_.SetStatusText(1, QStringLiteral("On Connection"));
  } else {
    link_.Model = 527;
    // A stored index that no longer fits the list (also a negative one from a hand-edited
    // settings file) falls back to the first entry.
    if (link_.PortIndex < 0 || link_.PortIndex >= window_.PortCount()) link_.PortIndex = 0;
    window_.SelectPort(link_.PortIndex);
    MovePortTo(window_.PortText(link_.PortIndex));
    window_.SetStatusText(0, port_.DeviceName());
    window_.SetStatusText(1, QStringLiteral("Off Connection"));
  }
  if (!port_.Active()) IgnoringPortErrors([&] { port_.SetActive(true); });
  IgnoringPortErrors([&] { port_.PurgeInput(); });
}

void MeterLinkController::ComboBoxDeviceNameChange() {
  WaitUntilIdle(clock_, link_, IdleWaits::PortChange);
  ClosePortQuietly();
  MovePortTo(window_.CurrentPortText());
  IgnoringPortErrors([&] { port_.SetActive(true); });
  link_.PortIndex = window_.CurrentPortIndex();
}

MainPort MeterLinkController::MainPortParts() const {
  return MainPort{port_, clock_, link_, window_, timer_};
}

void MeterLinkController::ReleasePortForClose() {
  WaitUntilIdle(clock_, link_, IdleWaits::Close);
  timer_.SetTimerEnabled(false);
  port_.SetActive(false);
}

void MeterLinkController::ConnectAtStartUp() {
  window_.DetachReceiveHandler();
  AutoSearchPort();
  timer_.SetTimerEnabled(true);
  window_.CloseSplash();
  if (link_.Connected) {
    window_.AttachReceiveHandler();
    // A meter that vanished right after answering is the watchdog's business, not start-up's.
    IgnoringPortErrors([&] { WriteCommand(port_, 'a'); });
    SetNoLinkLabel(false);
    window_.SetPauseEnabled(false);
    window_.SetRunEnabled(true);
  } else {
    SetNoLinkLabel(true);
  }
}

// ---- Watchdog -----------------------------------------------------------------------------------

void MeterLinkController::ThTimer1Timer() {
  BusyScope busy(link_.TimerBusy);
  const TDateTime t = clock_.Now();
  if (link_.Connected) {
    WatchLiveLink(t);
  } else {
    SeekMeter();
  }
  AdjustInterval(t);
}

void MeterLinkController::WatchLiveLink(TDateTime t) {
  if (!link_.FrameReceived) {
    // Frames do not pay missed ticks back: only a declared loss starts the count again.
    if (++link_.MissedTicks >= kMissedTicksForLoss) {
      link_.Connected = false;
      link_.MissedTicks = 0;
      window_.SetStatusText(1, QStringLiteral("No Connection"));
      window_.SetPauseEnabled(false);
      window_.SetRunEnabled(true);
      SetNoLinkLabel(true);
    }
    return;
  }

  if (link_.PanelKeyPressed) {
    // A panel key's exchange kept the frame of the previous tick away; that tick is given back.
    // A key whose exchange cost nothing still gives one back, but no more than that: credit
    // heaped up key after key would put off noticing a meter that is gone by as many ticks.
    link_.PanelKeyPressed = false;
    if (link_.MissedTicks > kLowestMissedTicks) --link_.MissedTicks;
  }
  if (plot_.Running) {
    ++plot_.SampleTicks;
    if (plot_.SampleTicks >= settings_.SamplingRate || plot_.PointCount == 0) {
      plot_.SampleTicks = 0;
      if (views_.RealTimeGraphOpen())
        views_.AddRealTimePoint(t, SampleOf(reading_.RH), SampleOf(reading_.Temperature),
                                SampleOf(reading_.DewPoint));
      if (views_.RealTimeListOpen()) views_.AddRealTimeListRow(t);
    }
  }
  link_.FrameReceived = false;
}

void MeterLinkController::SeekMeter() {
  // The 'K' of the previous tick has had a second to be answered.
  const int waiting = port_.Active() ? port_.PendingInputCount() : 0;
  if (waiting >= kIdentifyReplyLength) link_.Connected = Identify(ReadWaiting(port_, kIdentifyReplyLength));

  if (link_.Connected) {
    window_.AttachReceiveHandler();
    WriteCommand(port_, 'a');
    window_.SetStatusText(1, QStringLiteral("ON Connection"));
    SetNoLinkLabel(false);
    ShowRunControlsFromRunning();
    return;
  }
  if (port_.Active()) {
    port_.PurgeInput();
    window_.DetachReceiveHandler();
    WriteCommand(port_, 'K');
  }
  window_.SetStatusText(1, QStringLiteral("No Connection"));
  SetNoLinkLabel(true);
}

void MeterLinkController::AdjustInterval(TDateTime t) {
  if (link_.FirstTick) {
    link_.LastTick = t;
    link_.FirstTick = false;
    return;
  }
  // The clock tells milliseconds; rounding to them keeps a 1.3 s gap from reading as 1299.9999 ms.
  const double elapsedMs = std::round((t - link_.LastTick) * 86400000.0);
  // A wall clock set back (by hand, or at the end of summer time) would otherwise stretch the
  // interval by the whole step and silence the watchdog for that long.
  if (elapsedMs >= 0) {
    const double excess = elapsedMs - 1000.0;
    const double next = std::trunc(timer_.TimerInterval() - excess);
    timer_.SetTimerInterval(next <= kMinimumInterval ? kMinimumInterval
                                                     : static_cast<int>(std::min(next, double{INT_MAX})));
  }
  link_.LastTick = t;
}
