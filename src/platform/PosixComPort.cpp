#include "PosixComPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {
QString Quoted(const QString& path) { return QStringLiteral("\"%1\"").arg(path); }
QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Runs `onExit` when the scope ends, also when an exception leaves it.
template <typename F>
struct ScopeExit {
  F onExit;
  ~ScopeExit() { onExit(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;

// One byte on the line at 9600 baud, ten bits with start and stop bit.
constexpr std::chrono::nanoseconds kByteTime{1041667};
// The longest sleep of a reply wait while a partial reply stands still.
constexpr std::chrono::nanoseconds kStalledReplyPoll = std::chrono::milliseconds(16);

bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}
}  // namespace

// The event loop's watch on the device: readable (receive events, hang-up) and writable (the
// output queue drains). Both notifiers are level-triggered, so each is enabled only while it
// has something to do.
class PosixComPort::Watcher : public QObject {
 public:
  Watcher(int fd, PosixComPort* port)
      : readable_(fd, QSocketNotifier::Read), writable_(fd, QSocketNotifier::Write) {
    readable_.setEnabled(false);
    writable_.setEnabled(false);
    connect(&readable_, &QSocketNotifier::activated, this,
            [port] { Guarded([port] { port->OnReadable(); }); });
    connect(&writable_, &QSocketNotifier::activated, this,
            [port] { Guarded([port] { port->OnWritable(); }); });
  }
  void Watch(bool readable, bool writable) {
    if (readable_.isEnabled() != readable) readable_.setEnabled(readable);
    if (writable_.isEnabled() != writable) writable_.setEnabled(writable);
  }

 private:
  QSocketNotifier readable_;
  QSocketNotifier writable_;
};

void PosixComPort::WatcherDeleter::operator()(Watcher* watcher) const { delete watcher; }

PosixComPort::PosixComPort() : alive_(std::make_shared<bool>(true)) {}

PosixComPort::~PosixComPort() {
  *alive_ = false;
  Close();
}

void PosixComPort::SetActive(bool active) {
  if (active == Active()) return;
  if (active)
    Open();
  else
    Close();
}

void PosixComPort::Open() {
  const QString path = DeviceName();
  const QByteArray nativePath = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(nativePath.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0)
    RaiseError(QStringLiteral("Cannot open serial port %1: %2").arg(Quoted(path), SystemMessage(errno)));

  // Every failure below must give the descriptor back before it reports.
  QString failure;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failure = errno == EWOULDBLOCK
                  ? QStringLiteral("Serial port %1 is in use by another program").arg(Quoted(path))
                  : QStringLiteral("Cannot lock serial port %1: %2").arg(Quoted(path), SystemMessage(errno));
  } else {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) {
      failure = QStringLiteral("%1 is not a serial port: %2").arg(Quoted(path), SystemMessage(errno));
    } else {
      ::cfmakeraw(&settings);
      settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
      settings.c_cflag |= CS8 | CLOCAL | CREAD;
      settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
      // Reads return at once with whatever is waiting.
      settings.c_cc[VMIN] = 0;
      settings.c_cc[VTIME] = 0;
      if (::cfsetispeed(&settings, B9600) != 0 || ::cfsetospeed(&settings, B9600) != 0 ||
          ::tcsetattr(fd, TCSANOW, &settings) != 0)
        failure = QStringLiteral("Cannot set up serial port %1: %2").arg(Quoted(path), SystemMessage(errno));
    }
  }
  if (!failure.isEmpty()) {
    ::close(fd);
    RaiseError(failure);
  }

  fd_ = fd;
  // Without an application object there is no event loop to watch the device for us; reads,
  // counts and writes work all the same.
  if (QCoreApplication::instance()) watcher_.reset(new Watcher(fd_, this));
  UpdateWatch();
}

void PosixComPort::Close() {
  if (fd_ < 0) return;
  if (watcher_) {
    watcher_->Watch(false, false);
    // Never delete the notifier whose signal is being delivered right now.
    if (inWatcher_)
      watcher_.release()->deleteLater();
    else
      watcher_.reset();
  }
  // Give the device what it takes now of any queued bytes; the rest cannot be sent any more.
  if (outputHead_ < output_.size()) {
    const ssize_t n = ::write(fd_, output_.data() + outputHead_, output_.size() - outputHead_);
    (void)n;
  }
  output_.clear();
  outputHead_ = 0;
  ::close(fd_);  // also releases the lock
  fd_ = -1;
}

void PosixComPort::CheckOpen() {
  if (fd_ < 0) RaiseError(QStringLiteral("Serial port %1 is not open").arg(Quoted(DeviceName())));
}

void PosixComPort::Fail(const char* operation, int error) {
  if (error == EIO || error == ENXIO || error == ENODEV) FailDisconnected();
  const QString message = QStringLiteral("Serial port %1: %2 failed: %3")
                              .arg(Quoted(DeviceName()), QLatin1String(operation), SystemMessage(error));
  Close();
  RaiseError(message);
}

void PosixComPort::FailDisconnected() {
  // Closing first means the error is reported once: later operations find a closed port and the
  // event loop no longer watches the device.
  Close();
  RaiseError(QStringLiteral("Serial port %1 was disconnected").arg(Quoted(DeviceName())));
}

int PosixComPort::Read(uint8_t* buffer, int length) {
  CheckOpen();
  if (length <= 0) return 0;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, static_cast<size_t>(length));
    if (n > 0) return static_cast<int>(n);
    if (n == 0) {
      // Nothing waiting, or a hung-up device (which reads as end of file).
      if (HungUp(fd_)) FailDisconnected();
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    Fail("read", errno);
  }
}

int PosixComPort::Write(const uint8_t* buffer, int length) {
  CheckOpen();
  if (length <= 0) return 0;
  output_.insert(output_.end(), buffer, buffer + length);
  FlushOutput();
  return length;
}

void PosixComPort::FlushOutput() {
  while (fd_ >= 0 && outputHead_ < output_.size()) {
    const ssize_t n = ::write(fd_, output_.data() + outputHead_, output_.size() - outputHead_);
    if (n > 0) {
      outputHead_ += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) break;  // the device is full; keep the rest
    Fail("write", errno);
  }
  if (outputHead_ == output_.size()) {
    output_.clear();
    outputHead_ = 0;
  } else if (outputHead_ > output_.size() / 2) {
    output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(outputHead_));
    outputHead_ = 0;
  }
  UpdateWatch();
}

void PosixComPort::PurgeInput() {
  if (fd_ < 0) return;
  if (::tcflush(fd_, TCIFLUSH) != 0) Fail("purge", errno);
}

void PosixComPort::PurgeOutput() {
  CheckOpen();
  output_.clear();
  outputHead_ = 0;
  UpdateWatch();
  if (::tcflush(fd_, TCOFLUSH) != 0) Fail("purge", errno);
}

int PosixComPort::PendingInputCount() {
  CheckOpen();
  // The program's waits spin here without processing events: let queued output go out too.
  FlushOutput();
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) Fail("count", errno);
  return count;
}

bool PosixComPort::WaitForInput(int count, uint32_t timeoutMs) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + milliseconds(timeoutMs);
  int lastCount = -1;
  nanoseconds quiet{0};
  bool signalled = false;  // the last poll found the device readable
  for (;;) {
    const int waiting = PendingInputCount();  // also sends queued output, and fails on a hang-up
    if (waiting >= count) return true;
    const auto now = steady_clock::now();
    if (now >= deadline) return false;
    nanoseconds sleep = deadline - now;

    pollfd p{fd_, 0, 0};
    if (outputHead_ < output_.size()) p.events |= POLLOUT;
    if (waiting == 0 && !signalled) {
      p.events |= POLLIN;
    } else {
      // The device reads as readable while any byte waits, so poll cannot tell when the rest
      // comes: sleep for the time the missing bytes take on the line. While nothing more
      // arrives the sleep doubles, up to a bound that keeps a stalled reply down to a few dozen
      // wake-ups a second. A pseudo-terminal may count its bytes a moment after it signals
      // them; the same short sleep covers that.
      if (waiting == lastCount)
        quiet = std::min(std::max(quiet * 2, kByteTime), kStalledReplyPoll);
      else
        quiet = kByteTime * std::clamp(count - waiting, 1, 60000);
      sleep = std::min(sleep, quiet);
    }
    lastCount = waiting;
    const auto secondsPart = duration_cast<seconds>(sleep);
    const timespec timeout{static_cast<time_t>(secondsPart.count()),
                           static_cast<long>((sleep - secondsPart).count())};
    const int ready = ::ppoll(&p, 1, &timeout, nullptr);
    if (ready < 0 && errno != EINTR) Fail("wait", errno);
    signalled = ready > 0 && (p.revents & POLLIN);
    // A hang-up shows here before FIONREAD fails; the count at the top reports it.
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && HungUp(fd_)) FailDisconnected();
  }
}

void PosixComPort::RxHandlerChanged() { UpdateWatch(); }

void PosixComPort::UpdateWatch() {
  if (watcher_) watcher_->Watch(fd_ >= 0 && HasOnRxChar() && !dispatching_, outputHead_ < output_.size());
}

void PosixComPort::OnReadable() {
  if (fd_ < 0 || dispatching_ || !HasOnRxChar()) return;
  const std::shared_ptr<bool> alive = alive_;
  inWatcher_ = true;
  ScopeExit leaveWatcher{[this, alive] {
    if (*alive) inWatcher_ = false;
  }};

  if (HungUp(fd_)) FailDisconnected();
  int count = 0;
  if (::ioctl(fd_, FIONREAD, &count) != 0) Fail("count", errno);
  // A pseudo-terminal can signal its bytes a moment before it counts them; the watch stays on.
  if (count <= 0) return;

  // One run at a time: the handler may process events (a delay), which must not start it again.
  dispatching_ = true;
  UpdateWatch();
  ScopeExit endRun{[this, alive] {
    if (!*alive) return;  // the handler destroyed this port
    dispatching_ = false;
    UpdateWatch();
  }};
  FireRxChar(count);
}

void PosixComPort::OnWritable() {
  const std::shared_ptr<bool> alive = alive_;
  inWatcher_ = true;
  ScopeExit leaveWatcher{[this, alive] {
    if (*alive) inWatcher_ = false;
  }};
  FlushOutput();
}
