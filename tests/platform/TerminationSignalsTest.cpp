#include <gtest/gtest.h>
#include <pthread.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "Errors.h"
#include "TerminationSignals.h"
#include "TestApp.h"

namespace {

// Runs the event loop until `done` or a generous limit, so a lost wake-up fails instead of hanging.
template <typename Done>
bool RunEventsUntil(Done done) {
  QDeadlineTimer limit(10000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

class TerminationSignalsTest : public ::testing::Test {
 protected:
  TerminationSignalsTest() { TestApp(); }
};

TEST_F(TerminationSignalsTest, SignalRunsTheCallbackOnTheGuiThread) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    int calls = 0;
    QThread* ranOn = nullptr;
    TerminationSignals watcher([&] {
      ++calls;
      ranOn = QThread::currentThread();
    });

    // Sent to another thread, so the handler runs there; the callback still runs on ours.
    std::thread sender([signal] { pthread_kill(pthread_self(), signal); });
    sender.join();
    EXPECT_EQ(calls, 0);  // nothing runs inside the signal handler itself
    ASSERT_TRUE(RunEventsUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());

    // Raised on the GUI thread itself, later again.
    raise(signal);
    ASSERT_TRUE(RunEventsUntil([&] { return calls > 1; }));
    EXPECT_EQ(calls, 2);
  }
}

TEST_F(TerminationSignalsTest, HandlersBeforeAndAfterAreTheOnesFoundBefore) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction oldInt {
  }, oldTerm{};
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGTERM, &ignore, &oldTerm);
  {
    TerminationSignals watcher([] {});
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, SIG_IGN);
    // One watcher at a time: a second would take the pipe from the first.
    EXPECT_THROW(TerminationSignals([] {}), std::logic_error);
  }
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);

  // Once the first is gone, another may watch.
  EXPECT_NO_THROW(TerminationSignals([] {}));
}

TEST_F(TerminationSignalsTest, CloseStepsThatSucceedLeaveTheProcessRunning) {
  bool closed = false;
  CloseOrExit([&] { closed = true; });
  EXPECT_TRUE(closed);
}

TEST(TerminationSignalsDeathTest, CloseStepsThatFailEndTheProcessWithTheErrorOnStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CloseOrExit([] { throw std::runtime_error("Unable to write to /opt/kv527/KV527.INI"); }),
              ::testing::ExitedWithCode(1), "Unable to write to /opt/kv527/KV527\\.INI");
  // A silent abort is no way out either: the window was asked to close and did not.
  EXPECT_EXIT(CloseOrExit([] { throw EAbort(); }), ::testing::ExitedWithCode(1), "Operation aborted");
  EXPECT_EXIT(CloseOrExit([] { throw 42; }), ::testing::ExitedWithCode(1), "Unknown error");
}

}  // namespace
