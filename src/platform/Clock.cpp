#include "Clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <chrono>

uint32_t SystemClock::GetTickCount() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime SystemClock::Now() { return DateTimeFromQt(QDateTime::currentDateTime()); }

void SystemClock::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void Delay(Clock& clock, uint32_t ms) {
  const uint32_t start = clock.GetTickCount();
  for (;;) {
    clock.ProcessMessages();
    const uint32_t elapsed = clock.GetTickCount() - start;  // unsigned: harmless across a wrap
    if (elapsed > ms) return;
  }
}

WallClockWait::WallClockWait(Clock& clock, double days) : clock_(clock), days_(days), last_(clock.Now()) {}

bool WallClockWait::Over() {
  const TDateTime now = clock_.Now();
  if (now > last_) elapsed_ += now - last_;
  last_ = now;
  return elapsed_ >= days_;
}
