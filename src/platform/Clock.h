#pragma once
// The program's one source of time: the 32-bit millisecond tick counter, the wall clock as a
// TDateTime, and "process pending window messages". Every pause and every reply wait goes through
// it, so tests can run them on virtual time.
#include <cstdint>

#include "DateTime.h"

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since some start; wraps around after 2^32 ms like the system counter.
  virtual uint32_t GetTickCount() = 0;
  // The current local date and time.
  virtual TDateTime Now() = 0;
  // Lets pending window messages (timers, receive events, user input) run.
  virtual void ProcessMessages() = 0;
  // The same, but when no message is pending it sleeps until one comes or `maxMs` have passed,
  // so a pause that processes messages costs no processor time between them.
  virtual void WaitForMessages(uint32_t maxMs) = 0;
  // Blocks for `ms` milliseconds and lets no window message run: for waits on a state that only
  // a window message could change, which therefore can only end at their limit.
  virtual void Sleep(uint32_t ms) = 0;
};

// The real clock: a monotonic millisecond counter, the system's local time, and Qt's event loop.
class SystemClock final : public Clock {
 public:
  uint32_t GetTickCount() override;
  TDateTime Now() override;
  void ProcessMessages() override;
  void WaitForMessages(uint32_t maxMs) override;
  void Sleep(uint32_t ms) override;
};

// Waits until more than `ms` milliseconds have passed on the tick counter, processing window
// messages all the while and sleeping between them. The unsigned difference keeps the wait right
// across a counter wrap.
void Delay(Clock& clock, uint32_t ms);

// A reply wait measured on the date and time, begun when it is made: Over() reads the clock and
// tells whether `days` have passed. A clock set back meanwhile (by hand, or at the end of summer
// time) cannot hold a wait that processes no window messages for the hour it went back: over such
// a step the tick counter tells how much time really passed.
class WallClockWait {
 public:
  WallClockWait(Clock& clock, double days);
  bool Over();
  // What is left of the wait, in whole milliseconds rounded up; at least 1 until it is over.
  uint32_t RemainingMs() const;

 private:
  Clock& clock_;
  double days_;
  TDateTime last_;
  uint32_t lastTick_;
  double elapsed_ = 0;
};
