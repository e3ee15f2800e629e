#include "PortTakeOver.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "MeterFrames.h"

namespace {
// The longest sleep between looks at a flag that only a window message can clear.
constexpr uint32_t kIdleWaitMs = 100;
}  // namespace

bool WaitUntilIdle(Clock& clock, const TMeterLink& link, const IdleWait& wait) {
  if (!wait.Flag) return true;
  const bool& busy = link.*wait.Flag;
  const bool processMessages = wait.WhileWaiting == IdleWait::Messages::Processed;
  // An unlimited wait reads no clock, so it costs nothing while the flag is clear.
  std::optional<WallClockWait> limit;
  if (wait.LimitDays >= 0) limit.emplace(clock, wait.LimitDays);
  // A wait that processes no messages lets nothing run that could clear the flag: it only ends at
  // its limit, so it sleeps towards it instead of spinning.
  while (busy) {
    if (limit && limit->Over()) return false;
    const uint32_t nap = limit ? limit->RemainingMs() : kIdleWaitMs;
    if (processMessages)
      clock.WaitForMessages(nap);
    else
      clock.Sleep(std::min(nap, kIdleWaitMs));
  }
  return true;
}

PortTakeOver::PortTakeOver(const MainPort& main, TakeOverPlan plan) : main_(main), plan_(std::move(plan)) {
  if (main_.Link.PortTakenOver) return;
  if (!WaitUntilIdle(main_.Time, main_.Link, plan_.Wait) && plan_.Wait.WhenOver == IdleWait::AtLimit::GiveUp)
    return;
  // Set before anything else is touched: from here on every way out gives back.
  held_ = true;
  main_.Link.PortTakenOver = true;
  main_.Timer.SetTimerEnabled(false);
  handlerWasAttached_ = main_.Port.HasOnRxChar();
  if (plan_.ReceiveHandler == TakeOverPlan::DetachHandler) main_.Receiver.DetachReceiveHandler();
  if (plan_.MainPortAfter == TakeOverPlan::CloseMainPort) {
    IgnoringPortErrors([&] { main_.Port.SetActive(false); });
  }
}

PortTakeOver::~PortTakeOver() {
  if (!held_) return;
  try {
    RunSteps(false);
  } catch (...) {
    // Nothing may leave a destructor; RunSteps has ignored each step's error already.
  }
}

void PortTakeOver::Finish() {
  if (held_) RunSteps(true);
}

void PortTakeOver::RunSteps(bool normalEnd) {
  held_ = false;
  std::exception_ptr firstError;
  for (const GiveBack& step : plan_.Steps) {
    const bool failedAlready = static_cast<bool>(firstError);
    if (step.RunsOn == GiveBack::When::NormalEndOnly && (!normalEnd || failedAlready)) continue;
    try {
      RunStep(step);
    } catch (...) {
      if (normalEnd && !failedAlready) firstError = std::current_exception();
    }
  }
  main_.Link.PortTakenOver = false;
  if (firstError) std::rethrow_exception(firstError);
}

void PortTakeOver::RunStep(const GiveBack& step) {
  switch (step.Step) {
    case GiveBackStep::ReattachHandler:
      if (handlerWasAttached_) main_.Receiver.AttachReceiveHandler();
      break;
    case GiveBackStep::AttachHandler:
      main_.Receiver.AttachReceiveHandler();
      break;
    case GiveBackStep::PurgeInput:
      main_.Port.PurgeInput();
      break;
    case GiveBackStep::StartStreaming:
      WriteCommand(main_.Port, 'a');
      break;
    case GiveBackStep::StartTimer:
      main_.Timer.SetTimerEnabled(true);
      break;
    case GiveBackStep::ReopenMainPort:
      IgnoringPortErrors([&] { main_.Port.SetActive(true); });
      break;
    case GiveBackStep::Call:
      if (step.Call) step.Call();
      break;
  }
}
