#pragma once
// The one way an exchange takes the main port from the link and gives it back.
//
// While the link runs, two handlers use the main port: the watchdog's tick and the receive
// handler. An exchange of its own (the re-handshake, a panel key, the memory download, the set-up
// window's commands) must have neither run while it talks to the meter, and must give both back
// however it ends: a normal return, a silent abort (EAbort) or a port error (EComError).
//
//   PortTakeOver takeOver(main, {IdleWaits::PanelKey, TakeOverPlan::DetachHandler,
//                                {{GiveBackStep::AttachHandler}, {GiveBackStep::StartTimer}}});
//   if (!takeOver.Held()) return false;  // the wait gave up, or another exchange has the port
//   ... the exchange ...
//   takeOver.Finish();                   // or leave the scope: see "Ways out" below
//
// Taking over, in this order:
//   1. Another take-over holds the port: nothing happens, Held() is false. An exchange that runs
//      inside another one's paused message loop would otherwise give the port back under it.
//   2. The plan's wait (IdleWait below). When it gives up, nothing more happens, Held() is false.
//   3. The watchdog's timer is stopped.
//   4. With DetachHandler: the receive handler is detached (whether it was attached is kept for
//      ReattachHandler). With KeepHandler it stays as it is.
//   5. With CloseMainPort: the main port is closed, errors ignored (the set-up window then opens
//      a port of its own on the same device).
//
// Giving back runs the plan's steps, in the plan's order, each at most once:
//   - Finish() is the normal end. Every step runs. When a step raises, the steps after it that
//     are marked NormalEndOnly are skipped, the others still run (their own errors ignored),
//     and the first error then leaves Finish() for the caller's handler guard.
//   - Leaving the scope without Finish() (an exception, or a return on a path that gives up) runs
//     only the steps not marked NormalEndOnly, ignoring their errors.
// A held take-over keeps MeterLink.PortTakenOver set until the last step has run.
#include <QString>
#include <functional>
#include <vector>

#include "Clock.h"
#include "ComPort.h"
#include "LinkInterfaces.h"
#include "SharedRecords.h"

// The parts of the main link a take-over works on.
struct MainPort {
  TComPort& Port;
  Clock& Time;
  TMeterLink& Link;
  ReceiveBinding& Receiver;
  LinkTimer& Timer;
};

// A wait for a busy flag of the link to clear: which flag, for how long at most, whether window
// messages go on meanwhile, and what happens when the limit passes with the flag still set.
struct IdleWait {
  enum class Messages { Held, Processed };
  enum class AtLimit { GoOn, GiveUp };
  static constexpr double kNoLimit = -1;

  bool TMeterLink::*Flag = nullptr;  // nullptr: no wait at all
  double LimitDays = kNoLimit;       // measured as a duration on the wall clock (WallClockWait)
  Messages WhileWaiting = Messages::Held;
  AtLimit WhenOver = AtLimit::GoOn;
};

// Each exchange's own wait, held here so they stay side by side.
namespace IdleWaits {
// The re-handshake runs inside the receive handler: no tick can be running then.
inline constexpr IdleWait None{};
// A port change waits as long as a tick runs, letting window messages go on.
inline constexpr IdleWait PortChange{&TMeterLink::TimerBusy, IdleWait::kNoLimit,
                                     IdleWait::Messages::Processed, IdleWait::AtLimit::GoOn};
// The close step waits about 2.6 s for a tick (only a tick cut short by a port error leaves the
// flag set), then closes all the same.
inline constexpr IdleWait Close{&TMeterLink::TimerBusy, 0.00003, IdleWait::Messages::Processed,
                                IdleWait::AtLimit::GoOn};
// A panel key waits up to 3 s, processing no messages, for a tick and is dropped when the flag is still set:
// the tick never processes messages, so a key can find it set only when something went wrong, and waiting for
// ever would freeze the program.
inline constexpr IdleWait PanelKey{&TMeterLink::TimerBusy, 3.0 / 86400.0, IdleWait::Messages::Held,
                                   IdleWait::AtLimit::GiveUp};
// The memory download waits up to 3 s, processing no messages, for a tick and then goes on: a tick never
// processes messages, so the download can find the flag set only when something went wrong.
inline constexpr IdleWait Download{&TMeterLink::TimerBusy, 3.0 / 86400.0, IdleWait::Messages::Held,
                                   IdleWait::AtLimit::GoOn};
// The set-up window waits up to 2.5 s, processing no messages, for a receive run and goes on when it is still
// set.
inline constexpr IdleWait SetUp{&TMeterLink::RxBusy, 2.5 / 86400.0, IdleWait::Messages::Held,
                                IdleWait::AtLimit::GoOn};
}  // namespace IdleWaits

// Runs `wait` on `link`'s flag. False only when the limit passed with the flag still set; a wait
// that goes on at its limit also reports false then, for callers that care.
bool WaitUntilIdle(Clock& clock, const TMeterLink& link, const IdleWait& wait);

// One step of giving the port back.
enum class GiveBackStep {
  ReattachHandler,  // the receive handler attached again if the take-over found it attached
  AttachHandler,    // the receive handler attached, however the take-over found it
  PurgeInput,       // the main port's input queue discarded (what came for the exchange)
  StartStreaming,   // the command 'a' written on the main port
  StartTimer,       // the watchdog's timer enabled
  ReopenMainPort,   // the main port opened again, errors ignored
  Call,             // the owner's own step (the set-up window closes its own port here)
};

struct GiveBack {
  enum class When { AnyWayOut, NormalEndOnly };
  GiveBackStep Step;
  When RunsOn = When::AnyWayOut;
  std::function<void()> Call = {};  // for GiveBackStep::Call
};

struct TakeOverPlan {
  enum Handler { DetachHandler, KeepHandler };
  enum MainPortState { KeepMainPortOpen, CloseMainPort };

  IdleWait Wait;
  Handler ReceiveHandler = DetachHandler;
  std::vector<GiveBack> Steps;
  MainPortState MainPortAfter = KeepMainPortOpen;
};

class PortTakeOver {
 public:
  PortTakeOver(const MainPort& main, TakeOverPlan plan);
  ~PortTakeOver();
  PortTakeOver(const PortTakeOver&) = delete;
  PortTakeOver& operator=(const PortTakeOver&) = delete;

  // Whether the exchange has the port; when false there is nothing to give back.
  bool Held() const { return held_; }
  // Whether the receive handler was attached when the port was taken.
  bool HandlerWasAttached() const { return handlerWasAttached_; }
  // The normal end: gives the port back; see "Giving back" above.
  void Finish();

 private:
  void RunSteps(bool normalEnd);
  void RunStep(const GiveBack& step);

  MainPort main_;
  TakeOverPlan plan_;
  bool held_ = false;
  bool handlerWasAttached_ = false;
};
