// The real serial port against a pseudo-terminal: the test holds the master side and plays the
// meter. Waits for the kernel poll with a generous limit; nothing here asserts on time.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "PosixComPort.h"
#include "RecordedBoxes.h"
#include "ScopedEnv.h"
#include "TestApp.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing::HasSubstr;

// Polls `done` until it holds or a limit far above any normal wait has passed.
bool WaitFor(const std::function<bool()>& done, bool processEvents = false) {
  // Gives up after 10 s of wall time and returns false instead of failing itself, so each caller
  // decides whether a timeout is fatal (most wrap it in ASSERT_TRUE).
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    // Only callers that pass true let Qt deliver queued work such as timers and the port's receive
    // event; otherwise the loop just sleeps 1 ms between polls.
    if (processEvents) QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the event loop for a fixed number of rounds, about 1 ms apart, so that queued events get
// their chance before a test checks that something did not happen.
void ProcessEventsFor(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

Bytes Pattern(size_t size) {
  Bytes bytes(size);
  // i * 7 alone repeats every 256 bytes; the i / 251 term makes bytes i and i + 256 differ by 1 or
  // 2, so a lost or repeated 256-byte block shows up. For example, i = 251 gives (1757 + 1) mod
  // 256 = 222.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return bytes;
}

// The meter's side of a pseudo-terminal.
class Pty {
 public:
  Pty() {
    // O_NONBLOCK makes the master's reads and writes return at once, which the polling loops below
    // rely on; grantpt and unlockpt must succeed before the slave side can be opened, and without
    // a terminal no test can run, hence abort.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) std::abort();
    // The slave path is what the port under test opens as its device.
    path_ = QString::fromLocal8Bit(::ptsname(master_));
  }
  // Closing the master is what the port sees as the meter hanging up.
  ~Pty() { HangUp(); }
  const QString& Path() const { return path_; }

  // A non-blocking write may take only part of the bytes, or none while the terminal's buffer is
  // full, so it retries from `done` until all are written; on timeout the ASSERT fails the test
  // and returns from Send only.
  void Send(const Bytes& bytes) {
    size_t done = 0;
    ASSERT_TRUE(WaitFor([&] {
      const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += static_cast<size_t>(n);
      return done == bytes.size();
    }));
  }
  // Reads until `count` bytes came, draining the port's queue by `pump` meanwhile.
  Bytes Receive(
      size_t count, const std::function<void()>& pump = [] {}) {
    return ReceiveUntil([count](const Bytes& got) { return got.size() >= count; }, pump);
  }
  Bytes ReceiveUntil(const std::function<bool(const Bytes&)>& complete, const std::function<void()>& pump) {
    Bytes got;
    // The WaitFor result is ignored: on timeout the bytes received so far are returned, and the
    // caller's comparison shows what is missing.
    WaitFor([&] {
      // The pump runs before each read because bytes the terminal could not take stay queued in
      // the port until something drives the port to send them.
      pump();
      uint8_t chunk[4096];
      // With nothing to read, the non-blocking read returns -1, which is skipped like 0.
      const ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n > 0) got.insert(got.end(), chunk, chunk + n);
      return complete(got);
    });
    return got;
  }
  // Setting -1 makes a second call, and the destructor after an explicit hang-up, do nothing.
  void HangUp() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  QString path_;
};

// A real port with an error handler that records each report and answers with `action`.
struct PortRig {
  Pty pty;
  PosixComPort port;
  std::vector<std::string> errors;

  // With std::nullopt no handler is installed, so errors take the port's default path; otherwise
  // each report is recorded by its what() text and answered with `action`.
  explicit PortRig(std::optional<TComAction> action = caAbort) {
    if (action) {
      port.SetOnError([this, action](TComPort&, const EComError& e, TComAction& a) {
        errors.push_back(e.what());
        a = *action;
      });
    }
    port.SetDeviceName(pty.Path());
  }
  // Asks for `count` bytes and shrinks the buffer to what Read says it took, which may be fewer.
  Bytes ReadAll(int count) {
    Bytes got(count);
    got.resize(port.Read(got.data(), count));
    return got;
  }
};

TEST(PosixComPortTest, OpensAt9600EightNoneOneRawWithoutFlowControl) {
  PortRig rig;
  rig.port.SetActive(true);
  ASSERT_TRUE(rig.port.Active());

  // A second descriptor on the slave reads back the settings the port applied, since termios
  // settings belong to the terminal rather than to one descriptor.
  const int fd = ::open(rig.pty.Path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(::tcgetattr(fd, &t), 0);
  ::close(fd);
  EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT | PARMRK),
            0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  // VMIN and VTIME of 0 make a read return at once with whatever is waiting, which the
  // non-blocking Read below depends on.
  EXPECT_EQ(t.c_cc[VMIN], 0);
  EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST(PosixComPortTest, EveryByteValuePassesBothWaysAndIsCountedWithoutAnEventLoop) {
  PortRig rig;
  rig.port.SetActive(true);
  const Bytes all = Pattern(256);
  Bytes values(256);
  for (int i = 0; i < 256; ++i) values[i] = static_cast<uint8_t>(i);

  // All 256 values go out, including CR, XON (0x11) and XOFF (0x13), which only a raw mode without
  // software flow control passes unchanged.
  EXPECT_EQ(rig.port.Write(values.data(), 256), 256);
  EXPECT_EQ(rig.pty.Receive(256), values);

  EXPECT_EQ(rig.port.PendingInputCount(), 0);
  // A zero-length read is allowed and returns 0 without touching the buffer.
  EXPECT_EQ(rig.port.Read(values.data(), 0), 0);
  rig.pty.Send(values);
  // The program's reply waits spin on the count and process no events: it must rise on its own.
  ASSERT_TRUE(WaitFor([&] { return rig.port.PendingInputCount() == 256; }));
  EXPECT_EQ(rig.ReadAll(256), values);
  EXPECT_EQ(rig.port.PendingInputCount(), 0);
  Bytes none(4);
  EXPECT_EQ(rig.port.Read(none.data(), 4), 0) << "a read takes only waiting bytes and never blocks";
}

TEST(PosixComPortTest, WritesTheDeviceCannotTakeYetAreQueuedAndSentWholeInOrder) {
  TestApp();
  // Far more than the terminal's buffer, while the meter does not read: nothing may be lost.
  const Bytes frames = Pattern(10 * 6000);
  struct Drain {
    const char* name;
    std::function<void(PosixComPort&)> pump;
  };
  // Each case uses a different way of giving the port a chance to flush its queue; all three must
  // deliver every byte in order.
  for (const Drain& drain : {Drain{"event loop", [](PosixComPort&) { QCoreApplication::processEvents(); }},
                             Drain{"count polling", [](PosixComPort& p) { p.PendingInputCount(); }},
                             Drain{"blocking reply wait", [](PosixComPort& p) { p.WaitForInput(1, 5); }}}) {
    SCOPED_TRACE(drain.name);
    PortRig rig;
    rig.port.SetActive(true);
    // Each write reports all 10 bytes accepted even while the terminal is full, because what the
    // device cannot take yet is queued in the port.
    for (size_t i = 0; i < frames.size(); i += 10) EXPECT_EQ(rig.port.Write(&frames[i], 10), 10);
    EXPECT_EQ(rig.pty.Receive(frames.size(), [&] { drain.pump(rig.port); }), frames);
  }
}

TEST(PosixComPortTest, BlockingWaitEndsOnTheCountOrTheLimitAndReportsAHangUp) {
  PortRig rig;
  rig.port.SetActive(true);
  // WaitForInput(count, ms) returns false once the limit passes without `count` bytes arriving.
  EXPECT_FALSE(rig.port.WaitForInput(1, 20)) << "nothing comes";

  // The reply arrives in pieces while the port sleeps in the wait.
  const Bytes reply = Pattern(65);
  // The meter sends the 65 bytes as pieces of 20, 20, 20 and 5, each after 5 ms, while the main
  // thread is blocked in the wait.
  std::thread meter([&] {
    for (size_t at = 0; at < reply.size(); at += 20) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      rig.pty.Send(Bytes(reply.begin() + at, reply.begin() + std::min(at + 20, reply.size())));
    }
  });
  const bool complete = rig.port.WaitForInput(65, 10000);
  meter.join();
  ASSERT_TRUE(complete);
  // Asking for 100 bytes yields exactly the 65 that were waiting, which shows the wait left them
  // all in the queue.
  EXPECT_EQ(rig.ReadAll(100), reply) << "the wait takes nothing from the queue";

  // More than asked for is enough; a count never reached ends at the limit with the bytes kept.
  rig.pty.Send({1, 2, 3});
  EXPECT_TRUE(rig.port.WaitForInput(2, 10000));
  EXPECT_FALSE(rig.port.WaitForInput(4, 20));
  EXPECT_EQ(rig.port.PendingInputCount(), 3);
  EXPECT_TRUE(rig.errors.empty());

  // The hang-up comes from another thread while the port is blocked in the wait; the rig's handler
  // answers caAbort, so the wait throws EAbort after a single "disconnected" report and the port
  // is closed.
  std::thread hangUp([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    rig.pty.HangUp();
  });
  EXPECT_THROW(rig.port.WaitForInput(10, 10000), EAbort);
  hangUp.join();
  ASSERT_EQ(rig.errors.size(), 1u);
  EXPECT_THAT(rig.errors[0], HasSubstr("disconnected"));
  EXPECT_FALSE(rig.port.Active());
}

TEST(PosixComPortTest, PurgesDiscardWaitingInputAndQueuedOutput) {
  PortRig rig;
  // PurgeInput on a port that was never opened raises no error, unlike the other operations.
  rig.port.PurgeInput();  // a closed port: nothing happens
  EXPECT_TRUE(rig.errors.empty());

  rig.port.SetActive(true);
  rig.pty.Send({1, 2, 3, 4, 5});
  ASSERT_TRUE(WaitFor([&] { return rig.port.PendingInputCount() == 5; }));
  rig.port.PurgeInput();
  EXPECT_EQ(rig.port.PendingInputCount(), 0);
  rig.pty.Send({9});
  ASSERT_TRUE(WaitFor([&] { return rig.port.PendingInputCount() == 1; }));
  EXPECT_EQ(rig.ReadAll(8), Bytes{9});

  // 50000 bytes are more than the terminal takes at once, so part stays queued in the port;
  // PurgeOutput drops that part, and the meter should get a prefix of `bulk` followed directly by
  // END.
  const Bytes bulk = Pattern(50000);
  rig.port.Write(bulk.data(), static_cast<int>(bulk.size()));
  rig.port.PurgeOutput();
  const Bytes end = {'E', 'N', 'D'};
  rig.port.Write(end.data(), 3);
  const Bytes got = rig.pty.ReceiveUntil(
      [&](const Bytes& b) { return b.size() >= 3 && std::equal(end.begin(), end.end(), b.end() - 3); },
      [&] { rig.port.PendingInputCount(); });
  ASSERT_GE(got.size(), 3u);
  EXPECT_LT(got.size(), bulk.size()) << "queued bytes were sent after the purge";
  EXPECT_EQ(Bytes(got.end() - 3, got.end()), end);
  EXPECT_TRUE(std::equal(got.begin(), got.end() - 3, bulk.begin()))
      << "what went out before the purge stays in order";
  EXPECT_TRUE(rig.errors.empty());
}

TEST(PosixComPortTest, ReceiveEventRunsOnTheGuiThreadOnlyWhileAttachedAndOneRunAtATime) {
  TestApp();
  PortRig rig;
  rig.port.SetActive(true);
  rig.pty.Send({'a', 'b', 'c'});
  ASSERT_TRUE(WaitFor([&] { return rig.port.PendingInputCount() == 3; }));
  // With no receive handler set, the event loop leaves the three bytes in the queue.
  ProcessEventsFor(20);
  EXPECT_EQ(rig.port.PendingInputCount(), 3) << "no handler: the bytes wait in the queue";

  Bytes got;
  int runs = 0, depth = 0, maxDepth = 0;
  bool onGuiThread = true;
  // On its first run the handler receives more bytes and processes events inside itself; maxDepth
  // of 1 shows the receive event is not re-entered, and the second batch comes in a later run.
  rig.port.SetOnRxChar([&](TComPort& port, int count) {
    ++runs;
    maxDepth = std::max(maxDepth, ++depth);
    onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
    EXPECT_GT(count, 0);
    Bytes chunk(count);
    chunk.resize(port.Read(chunk.data(), count));
    got.insert(got.end(), chunk.begin(), chunk.end());
    if (runs == 1) {
      // Like a delay inside the handler: more bytes arrive and events are processed.
      rig.pty.Send({'d', 'e', 'f'});
      WaitFor([&] { return port.PendingInputCount() > 0; });
      ProcessEventsFor(20);
    }
    --depth;
  });
  ASSERT_TRUE(WaitFor([&] { return got.size() >= 6; }, true));
  EXPECT_EQ(got, (Bytes{'a', 'b', 'c', 'd', 'e', 'f'}));
  EXPECT_EQ(maxDepth, 1);
  EXPECT_TRUE(onGuiThread);

  // Detaching the handler must stop further runs, even though bytes keep arriving.
  rig.port.SetOnRxChar(nullptr);
  const int runsBefore = runs;
  rig.pty.Send({'g'});
  ASSERT_TRUE(WaitFor([&] { return rig.port.PendingInputCount() == 1; }));
  ProcessEventsFor(20);
  EXPECT_EQ(runs, runsBefore);
}

TEST(PosixComPortTest, HandlerMayCloseOrDestroyItsPort) {
  TestApp();
  // The handler either closes the port or destroys the object whose handler is running; either way
  // the later byte must not start a second run.
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "close");
    Pty pty;
    auto port = std::make_unique<PosixComPort>();
    port->SetDeviceName(pty.Path());
    port->SetActive(true);
    int runs = 0;
    port->SetOnRxChar([&](TComPort&, int) {
      ++runs;
      if (destroy)
        port.reset();
      else
        port->SetActive(false);
    });
    pty.Send({1, 2});
    ASSERT_TRUE(WaitFor([&] { return runs > 0; }, true));
    pty.Send({3});
    ProcessEventsFor(20);
    EXPECT_EQ(runs, 1);
    // After a destroy the pointer is null, so only the close case checks Active.
    if (!destroy) {
      EXPECT_FALSE(port->Active());
    }
  }
}

struct HangUpCase {
  const char* name;
  bool withHandler;      // OnError answers caAbort; without it the error box shows the error
  bool watchingReceive;  // the receive watch finds the hang-up; else the next operation does
};

class HangUpTest : public testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpTest, PeerHangUpIsReportedOnceAndClosesThePort) {
  TestApp();
  const HangUpCase& c = GetParam();
  RecordedBoxes boxes;
  // Without a handler, a hang-up found by an operation is raised to the caller as an EComError,
  // and one found by the receive watch goes to the error box.
  PortRig rig(c.withHandler ? std::optional<TComAction>(caAbort) : std::nullopt);
  rig.port.SetActive(true);
  int runs = 0;
  if (c.watchingReceive) rig.port.SetOnRxChar([&](TComPort&, int) { ++runs; });

  rig.pty.HangUp();
  std::vector<std::string> raised;
  // PendingInputCount stands in for any port operation; EAbort is what a caAbort answer raises,
  // and EComError is what surfaces when no handler is set.
  auto operation = [&] {
    try {
      rig.port.PendingInputCount();
    } catch (const EAbort&) {
      raised.push_back("abort");
    } catch (const EComError& e) {
      raised.push_back(e.what());
    }
  };
  if (c.watchingReceive) {
    ASSERT_TRUE(WaitFor([&] { return !rig.port.Active(); }, true));
    ProcessEventsFor(20);  // a level-triggered watch left on would report again and again
  } else {
    operation();
  }
  EXPECT_FALSE(rig.port.Active());
  EXPECT_EQ(runs, 0);
  std::vector<std::string> shown;
  for (const QString& text : boxes.Errors) shown.push_back(text.toStdString());
  // Exactly one report is expected, and where it lands depends on the case: the handler's list,
  // the error box for a watch with no caller, or the exception raised to the operation.
  const std::vector<std::string>& reports = c.withHandler ? rig.errors : c.watchingReceive ? shown : raised;
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0], HasSubstr("disconnected"));
  EXPECT_THAT(reports[0], HasSubstr(rig.pty.Path().toStdString()));
  if (c.withHandler) {
    EXPECT_TRUE(boxes.Errors.empty()) << "an abort stays silent";
  }

  // From now on the port is simply closed.
  raised.clear();
  operation();
  ASSERT_EQ(raised.size(), 1u);
  // With a handler, the "not open" text reaches the handler's list and the operation only sees the
  // abort; without one it comes as the exception text.
  const std::string& next = c.withHandler ? rig.errors.back() : raised[0];
  EXPECT_THAT(next, HasSubstr("not open"));
}

INSTANTIATE_TEST_SUITE_P(PosixComPort, HangUpTest,
                         testing::Values(HangUpCase{"receive_watch_abort", true, true},
                                         HangUpCase{"receive_watch_no_handler", false, true},
                                         HangUpCase{"operation_abort", true, false},
                                         HangUpCase{"operation_no_handler", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosixComPortTest, DeviceIsBusyWhileAnotherPortHasItAndFreeOnceClosed) {
  PortRig first;
  first.port.SetActive(true);
  PosixComPort second;
  std::vector<std::string> errors;
  second.SetOnError([&](TComPort&, const EComError& e, TComAction&) { errors.push_back(e.what()); });
  second.SetDeviceName(first.pty.Path());
  // The handler records the error but leaves the action as it is, and the open ends in an
  // EComError whose message names the path and says it is in use.
  EXPECT_THROW(second.SetActive(true), EComError);
  EXPECT_FALSE(second.Active());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_THAT(errors[0], HasSubstr("in use"));
  EXPECT_THAT(errors[0], HasSubstr(first.pty.Path().toStdString()));

  // The failed attempt left the first port alone.
  const Bytes k = {0x02, 'K'};
  first.port.Write(k.data(), 2);
  EXPECT_EQ(first.pty.Receive(2), k);

  first.port.SetActive(false);
  // Once the first port is closed the same slave can be opened, and its bytes reach the same
  // master.
  second.SetActive(true);
  EXPECT_TRUE(second.Active());
  second.Write(k.data(), 2);
  EXPECT_EQ(first.pty.Receive(2), k);
}

TEST(PosixComPortTest, DeviceNameCannotChangeWhileOpen) {
  PortRig rig;
  rig.port.SetActive(true);
  // The rig's handler answers caAbort, so the rename throws EAbort, gets one report, and leaves
  // the name unchanged.
  EXPECT_THROW(rig.port.SetDeviceName(QStringLiteral("/dev/other")), EAbort);
  EXPECT_EQ(rig.port.DeviceName(), rig.pty.Path());
  EXPECT_EQ(rig.errors.size(), 1u);
}

struct OpenFailureCase {
  const char* name;
  const char* device;
  std::optional<TComAction> action;
  bool expectAbort;
  const char* says;
};

class OpenFailureTest : public testing::TestWithParam<OpenFailureCase> {};

// caAbort makes the open throw EAbort; caFail or no handler lets an EComError through whose text
// names the device and the reason, and only a set handler sees the report.
TEST_P(OpenFailureTest, GoesThroughOnErrorThenAbortsOrFailsByAction) {
  const OpenFailureCase& c = GetParam();
  PosixComPort port;
  std::vector<std::string> errors;
  if (c.action)
    port.SetOnError([&](TComPort&, const EComError& e, TComAction& a) {
      errors.push_back(e.what());
      a = *c.action;
    });
  port.SetDeviceName(QString::fromUtf8(c.device));
  std::string raised;
  try {
    port.SetActive(true);
  } catch (const EAbort&) {
    raised = "abort";
  } catch (const EComError& e) {
    raised = e.what();
  }
  EXPECT_FALSE(port.Active());
  if (c.expectAbort) {
    EXPECT_EQ(raised, "abort");
  } else {
    EXPECT_THAT(raised, HasSubstr(c.device));
    EXPECT_THAT(raised, HasSubstr(c.says));
  }
  EXPECT_EQ(errors.size(), c.action ? 1u : 0u);
  if (c.action) {
    EXPECT_THAT(errors[0], HasSubstr(c.device));
    EXPECT_THAT(errors[0], HasSubstr(c.says));
  }
}

INSTANTIATE_TEST_SUITE_P(
    PosixComPort, OpenFailureTest,
    testing::Values(
        OpenFailureCase{"missing_abort", "/dev/kv527-no-such-port", caAbort, true, "No such file"},
        OpenFailureCase{"missing_fail", "/dev/kv527-no-such-port", caFail, false, "No such file"},
        OpenFailureCase{"missing_no_handler", "/dev/kv527-no-such-port", std::nullopt, false, "No such file"},
        OpenFailureCase{"not_a_terminal", "/dev/null", caFail, false, "not a serial port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PosixComPortTest, OperationsOnAClosedPortAreErrorsExceptPurgeInput) {
  // caFail makes each operation on the closed port throw an EComError after one "not open" report.
  PortRig rig(caFail);
  uint8_t byte = 0;
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"Read", [&] { rig.port.Read(&byte, 1); }},
      {"Write", [&] { rig.port.Write(&byte, 1); }},
      {"PendingInputCount", [&] { rig.port.PendingInputCount(); }},
      {"PurgeOutput", [&] { rig.port.PurgeOutput(); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    const size_t before = rig.errors.size();
    EXPECT_THROW(operation(), EComError);
    ASSERT_EQ(rig.errors.size(), before + 1);
    EXPECT_THAT(rig.errors.back(), HasSubstr("not open"));
  }
  // PurgeInput adds no report, so the count stays at one per listed operation, which is four.
  rig.port.PurgeInput();
  EXPECT_EQ(rig.errors.size(), operations.size());
}

struct PortListCase {
  const char* name;
  const char* ports;
  QStringList expected;
};

class PortListTest : public testing::TestWithParam<PortListCase> {};

TEST_P(PortListTest, ListPortNamesFollowsKV527_PORTS) {
  // KV527_PORTS holds port names separated by colons; empty pieces are dropped, and an empty value
  // gives an empty list.
  ScopedEnv env("KV527_PORTS", GetParam().ports);
  EXPECT_EQ(TComPort::ListPortNames(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ComPort, PortListTest,
    testing::Values(PortListCase{"two", "ttyUSB0:/tmp/kv527-meter", {"ttyUSB0", "/tmp/kv527-meter"}},
                    PortListCase{"empty_means_none", "", {}},
                    PortListCase{"stray_colons", ":A::B:", {"A", "B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ComPortTest, DevicePathOfAPortName) {
  // A bare name gets /dev/ in front; a value that is already an absolute path is kept as it is.
  EXPECT_EQ(TComPort::DevicePath(QStringLiteral("ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
  EXPECT_EQ(TComPort::DevicePath(QStringLiteral("/tmp/kv527-meter")), QStringLiteral("/tmp/kv527-meter"));
}

}  // namespace
