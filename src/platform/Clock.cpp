#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {
constexpr double kMsPerDay = 86400000.0;
}  // namespace

uint32_t SystemClock::GetTickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime SystemClock::Now() { return DateTimeFromQt(QDateTime::currentDateTime()); }

void SystemClock::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void SystemClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void SystemClock::WaitForMessages(uint32_t maxMs) {
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(maxMs));
    return;
  }
  // The timer only wakes the event loop at the deadline; a precise one, since a coarse timer may
  // fire up to 5 % late and stretch every pause by as much.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.start(static_cast<int>(std::min<uint32_t>(maxMs, std::numeric_limits<int>::max())));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void Delay(Clock& clock, uint32_t ms) {
  const uint32_t start = clock.GetTickCount();
  uint32_t elapsed = 0;
  for (;;) {
    const uint32_t left = ms - elapsed;  // the wait ends once more than `ms` have passed
    clock.WaitForMessages(left == std::numeric_limits<uint32_t>::max() ? left : left + 1);
    elapsed = clock.GetTickCount() - start;  // unsigned: harmless across a wrap
    if (elapsed > ms) return;
  }
}

WallClockWait::WallClockWait(Clock& clock, double days)
    : clock_(clock), days_(days), last_(clock.Now()), lastTick_(clock.GetTickCount()) {}

bool WallClockWait::Over() {
  const TDateTime now = clock_.Now();
  const uint32_t tick = clock_.GetTickCount();
  if (now >= last_)
    elapsed_ += now - last_;
  else
    elapsed_ += static_cast<double>(tick - lastTick_) / kMsPerDay;
  last_ = now;
  lastTick_ = tick;
  return elapsed_ >= days_;
}

uint32_t WallClockWait::RemainingMs() const {
  const double left = std::ceil((days_ - elapsed_) * kMsPerDay);
  if (left <= 0) return 0;
  return left >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(left);
}
