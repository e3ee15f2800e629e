// Delay on the tick counter, the virtual clock's message model, and timer ticks on it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <vector>

#include "Clock.h"
#include "TestApp.h"
#include "VirtualClock.h"

namespace {

TDateTime Local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  return DateTimeFromQt(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
}

struct DelayCase {
  const char* name;
  uint32_t startTick;
  uint32_t ms;
};

class DelayTest : public testing::TestWithParam<DelayCase> {};

TEST_P(DelayTest, WaitsJustLongerThanAskedAcrossTheCounterWrap) {
  const DelayCase& c = GetParam();
  VirtualClock clock(c.startTick);
  Delay(clock, c.ms);
  // More than `ms` must pass, and not much more: a mishandled wrap returns at once or
  // waits some 49 days (the loop would never end here).
  EXPECT_GT(clock.Elapsed(), c.ms);
  EXPECT_LE(clock.Elapsed(), c.ms + 4 * clock.Step());
}

INSTANTIATE_TEST_SUITE_P(Delay, DelayTest,
                         testing::Values(DelayCase{"plain", 1000, 300}, DelayCase{"zero", 1000, 0},
                                         DelayCase{"wrap_during_wait", 0xFFFFFFF0u, 500},
                                         DelayCase{"zero_at_the_last_tick", 0xFFFFFFFFu, 0},
                                         DelayCase{"wrap_at_entry", 0xFFFFFFFEu, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DelayTest, ProcessesMessagesWhileItWaits) {
  VirtualClock clock;
  std::vector<VirtualClock::Ms> fired;
  clock.After(50, [&] { fired.push_back(clock.Elapsed()); });
  clock.After(500, [&] { fired.push_back(clock.Elapsed()); });
  Delay(clock, 100);
  ASSERT_EQ(fired.size(), 1u) << "only the timer due within the wait runs";
  EXPECT_GE(fired[0], 50u);
  EXPECT_LE(fired[0], 100u);
}

TEST(DelayTest, SystemClockWaitsOnTheRealCounterAndRunsWhatComesMeanwhile) {
  SystemClock clock;
  uint32_t start = clock.GetTickCount();
  Delay(clock, 5);  // no event loop yet: it only sleeps
  EXPECT_GT(clock.GetTickCount() - start, 5u);

  TestApp();
  bool timerRan = false;
  bool postedRan = false;
  QTimer::singleShot(10, [&] { timerRan = true; });
  QMetaObject::invokeMethod(
      qApp, [&] { postedRan = true; }, Qt::QueuedConnection);
  start = clock.GetTickCount();
  Delay(clock, 40);
  EXPECT_GT(clock.GetTickCount() - start, 40u);
  EXPECT_TRUE(timerRan);
  EXPECT_TRUE(postedRan);
}

TEST(VirtualClockTest, EveryReadMovesTimeAndTheDateFollows) {
  VirtualClock clock(0xFFFFFFFFu, Local(2024, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(clock.GetTickCount(), 0u) << "the counter wraps like the system's";
  EXPECT_EQ(clock.Elapsed(), 1u);
  const TDateTime now = clock.Now();
  EXPECT_EQ(clock.Elapsed(), 2u);
  EXPECT_GE(now, Local(2025, 1, 1, 0, 0, 0, 0));

  clock.SetStep(10);
  clock.GetTickCount();
  EXPECT_EQ(clock.Elapsed(), 12u);
}

TEST(VirtualClockTest, TimersWaitForMessageProcessingButListenersSeeEveryMove) {
  // A reply wait spins on the counter without processing messages: timers must not run inside it,
  // while devices (listeners) must see the time to deliver their bytes.
  VirtualClock clock;
  int timerRuns = 0;
  VirtualClock::Ms lastSeen = 0;
  clock.After(10, [&] { ++timerRuns; });
  clock.AddListener([&](VirtualClock::Ms now) { lastSeen = now; });
  while (clock.GetTickCount() < 100) {
  }
  EXPECT_EQ(timerRuns, 0);
  EXPECT_EQ(lastSeen, clock.Elapsed());
  clock.ProcessMessages();
  EXPECT_EQ(timerRuns, 1);
}

TEST(VirtualClockTest, PeriodicTimerNeverFiresInsideItsOwnCallback) {
  VirtualClock clock;
  std::vector<VirtualClock::Ms> ticks;
  int depth = 0, maxDepth = 0;
  const int id = clock.Every(1000, [&] {
    ticks.push_back(clock.Elapsed());
    maxDepth = std::max(maxDepth, ++depth);
    if (depth == 1) Delay(clock, 1500);  // processes messages past the next due time
    --depth;
  });
  clock.RunUntil(2600);
  EXPECT_EQ(maxDepth, 1);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0], 1000u);
  EXPECT_GT(ticks[1], 2500u) << "the tick due at 2000 waits for the first run to end";

  clock.Remove(id);
  clock.RunFor(5000);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST(VirtualClockTest, LateTimerFiresOnceThenKeepsItsPeriodFromThere) {
  VirtualClock clock;
  std::vector<VirtualClock::Ms> ticks;
  clock.Every(100, [&] { ticks.push_back(clock.Elapsed()); });
  clock.Advance(1000);  // a handler that blocked for a second
  clock.RunFor(150);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0], 1001u);
  EXPECT_EQ(ticks[1], 1101u);
}

TEST(VirtualClockTest, CallbacksMayRemoveThemselvesAndScheduleForNow) {
  VirtualClock clock;
  int selfRemoving = 0, rescheduled = 0;
  int id = 0;
  id = clock.Every(10, [&] {
    ++selfRemoving;
    clock.Remove(id);
  });
  // Scheduling "now" from a callback must not keep one round going for ever.
  std::function<void()> again = [&] {
    ++rescheduled;
    clock.At(clock.Elapsed(), again);
  };
  clock.At(5, again);
  clock.RunFor(100);
  EXPECT_EQ(selfRemoving, 1);
  EXPECT_GE(rescheduled, 90);
}

TEST(VirtualClockTest, RunUntilConditionStopsAtTheLimit) {
  VirtualClock clock;
  bool flag = false;
  clock.After(300, [&] { flag = true; });
  EXPECT_FALSE(clock.RunUntil([&] { return flag; }, 200));
  EXPECT_EQ(clock.Elapsed(), 200u);
  EXPECT_TRUE(clock.RunUntil([&] { return flag; }, 200));
  EXPECT_LE(clock.Elapsed(), 301u);
}

TEST(WallClockWaitTest, CountsTheClocksForwardStepsAndTheRealTimeOverASetBack) {
  const double second = 1.0 / 86400;
  struct Case {
    const char* name;
    TDateTime start;
    double shiftDays;  // the clock set on (back when negative) after 1 s of waiting
    bool blocks;       // the waiter sleeps for what is left of the wait instead of spinning
    int overAfterMs;   // virtual time at which the 2.5 s wait is first found over
  };
  const Case cases[] = {
      {"steady", Local(2024, 5, 1, 12, 0, 0), 0, false, 2500},
      {"over_midnight", Local(2024, 5, 1, 23, 59, 59), 0, false, 2500},
      // Set back an hour: the wait still ends after its own 2.5 s, not an hour later.
      {"set_back", Local(2024, 10, 27, 2, 59, 59), -1.0 / 24, false, 2500},
      // Set on: the jump counts, as it always did.
      {"set_on", Local(2024, 3, 31, 1, 59, 59), 1.0 / 24, false, 1000},
      {"steady_blocking", Local(2024, 5, 1, 12, 0, 0), 0, true, 2500},
      // The time slept across the set-back counts too, or the wait would start over.
      {"set_back_blocking", Local(2024, 10, 27, 2, 59, 59), -1.0 / 24, true, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VirtualClock clock(0, c.start);
    bool shifted = false;
    clock.AddListener([&](VirtualClock::Ms now) {
      if (!shifted && now >= 1000) {
        shifted = true;
        clock.ShiftWallClock(c.shiftDays);
      }
    });
    WallClockWait wait(clock, 2.5 * second);
    EXPECT_EQ(wait.RemainingMs(), 2500u);
    while (!wait.Over() && clock.Elapsed() < 10000) {
      if (c.blocks) clock.Advance(wait.RemainingMs());
    }
    EXPECT_EQ(wait.RemainingMs(), 0u);
    EXPECT_GE(clock.Elapsed(), static_cast<VirtualClock::Ms>(c.overAfterMs));
    EXPECT_LE(clock.Elapsed(), static_cast<VirtualClock::Ms>(c.overAfterMs + 5));
  }
}

}  // namespace
