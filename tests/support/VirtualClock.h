#pragma once
// A clock on virtual time for tests. Every read of the tick counter or of the date and time moves
// virtual time on by one step, so the program's reply waits (which spin on the counter without
// processing messages) see fake devices deliver their bytes and time out after a few thousand
// reads, deterministically and in microseconds.
//
// Two kinds of clients:
//  - listeners are told every new time (fake devices move due bytes into their input queues);
//  - timers (At/After/Every) and pumps are window messages: they run only when messages are
//    processed (ProcessMessages, RunFor, RunUntil), never from a bare read of the counter.
#include <cstdint>
#include <functional>
#include <map>

#include "Clock.h"

class VirtualClock final : public Clock {
 public:
  using Ms = uint64_t;  // virtual milliseconds since the clock was made; never wraps

  // `startTick`: the tick counter's first value (set it near 2^32 to test the wrap);
  // `start`: the date and time at virtual time 0 (by default 2024-03-15 10:00).
  static constexpr TDateTime kDefaultStart = 45366.0 + 10.0 / 24.0;
  explicit VirtualClock(uint32_t startTick = 0, TDateTime start = kDefaultStart);
  ~VirtualClock() override;

  // Clock: each call moves time on by Step() first.
  uint32_t GetTickCount() override;
  TDateTime Now() override;
  // Moves time on by Step(), then runs the pumps and every timer that is due.
  void ProcessMessages() override;
  // The same as ProcessMessages: a pause on virtual time keeps its steps, so tests see it end
  // at the same moment whatever the real clock would have slept.
  void WaitForMessages(uint32_t) override { ProcessMessages(); }
  // Virtual time jumps by `ms`; fake devices see it, no timer or pump runs.
  void Sleep(uint32_t ms) override { Advance(ms); }

  void SetStep(Ms step) { step_ = step; }
  Ms Step() const { return step_; }

  // The current virtual time, without moving it.
  Ms Elapsed() const { return now_; }
  uint32_t PeekTick() const { return static_cast<uint32_t>(startTick_ + now_); }
  TDateTime PeekNow() const;

  // Moves time on without processing messages (a handler that blocks for a while).
  void Advance(Ms ms);
  // Sets the date and time on by `days` (back when negative), as a user or the end of summer
  // time does; the tick counter and virtual time go on undisturbed.
  void ShiftWallClock(TDateTime days) { start_ += days; }
  // The test's own event loop: processes messages until virtual time reaches the given point.
  void RunFor(Ms ms);
  void RunUntil(Ms time);
  // Processes messages until `done()` holds or `limit` ms have passed; returns done().
  bool RunUntil(const std::function<bool()>& done, Ms limit);

  // Called with the new time whenever time moves. Returns an id for Remove().
  int AddListener(std::function<void(Ms now)> listener);
  // Called on every round of message processing (fake ports' receive events, Qt events, ...).
  int AddPump(std::function<void()> pump);
  // A timer message at `time` (absolute), after `ms`, or every `period` ms from now. A timer
  // whose callback is still running is not fired again from inside it (as with window timers).
  int At(Ms time, std::function<void()> callback);
  int After(Ms ms, std::function<void()> callback) { return At(now_ + ms, std::move(callback)); }
  int Every(Ms period, std::function<void()> callback);
  // Removes a listener, pump or timer; unknown ids are ignored.
  void Remove(int id);

 private:
  struct Timer {
    Ms due = 0;
    Ms period = 0;  // 0: once
    std::function<void()> callback;
    bool running = false;
  };

  void MoveTo(Ms time);
  void RunPumpsAndTimers();

  uint32_t startTick_;
  TDateTime start_;
  Ms now_ = 0;
  Ms step_ = 1;
  int nextId_ = 1;
  std::map<int, std::function<void(Ms)>> listeners_;
  std::map<int, std::function<void()>> pumps_;
  std::map<int, Timer> timers_;
};
