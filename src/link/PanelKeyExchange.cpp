#include "PanelKeyExchange.h"

#include "MeterFrames.h"

namespace {
// The meter's answer to a key comes within this time or not at all.
constexpr double kKeyAnswerSeconds = 1.0;
constexpr int kKeyAnswerLength = 10;
}  // namespace

PanelKeyResult SendPanelKey(const MainPort& main, TLiveReading& reading, char letter) {
  TMeterLink& link = main.Link;
  if (!link.Connected) return PanelKeyResult::NoConnection;
  // The answer and whatever live bytes came meanwhile are of no use to the receive handler: the
  // input is purged before it is attached again.
  PortTakeOver takeOver(main, {IdleWaits::PanelKey,
                               TakeOverPlan::DetachHandler,
                               {{GiveBackStep::PurgeInput, GiveBack::When::NormalEndOnly},
                                {GiveBackStep::AttachHandler},
                                {GiveBackStep::StartTimer}}});
  if (!takeOver.Held()) return PanelKeyResult::PortBusy;

  if (letter == 'H') reading.Status.Hold = !reading.Status.Hold;
  link.PanelKeyPressed = true;
  WriteCommand(main.Port, letter);
  WallClockWait answerWait(main.Time, kKeyAnswerSeconds / 86400.0);
  WaitForReply(main.Port, kKeyAnswerLength, answerWait);
  takeOver.Finish();
  return PanelKeyResult::Sent;
}
