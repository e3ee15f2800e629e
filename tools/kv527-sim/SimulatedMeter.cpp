#include "SimulatedMeter.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace kv527sim {

namespace {

// A demo left running for days must not grow without bound: past this many records the older
// half of a log is dropped (tests read logs far shorter than this).
constexpr size_t kWireLogLimit = 200000;

void AppendToLog(std::vector<WireRecord>& log, WireRecord record) {
  if (log.size() >= kWireLogLimit) log.erase(log.begin(), log.begin() + kWireLogLimit / 2);
  log.push_back(std::move(record));
}

// 9600 baud, 8N1: ten bit times a byte.
constexpr std::chrono::nanoseconds kByteTime(1000000000LL * 10 / 9600);
// While the program's side is closed the master reports a hang-up on every poll, so it is looked
// at this often instead of being polled.
constexpr std::chrono::milliseconds kClosedRecheck(5);
constexpr std::chrono::milliseconds kHangUpGrace(1000);

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// Opens the slave side for a moment: sets it raw, so that nothing the meter writes is echoed back
// before the program has set up the port, or drops what waits in its input.
void TouchSlave(const std::string& path, bool makeRaw) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (makeRaw) {
    termios t{};
    if (tcgetattr(fd, &t) == 0) {
      cfmakeraw(&t);
      cfsetispeed(&t, B9600);
      cfsetospeed(&t, B9600);
      t.c_cflag |= CLOCAL | CREAD;
      tcsetattr(fd, TCSANOW, &t);
    }
  } else {
    tcflush(fd, TCIFLUSH);
  }
  ::close(fd);
}
}  // namespace

SimulatedMeter::SimulatedMeter(SimConfig config) : config_(std::move(config)), model_(config_.meter) {}

SimulatedMeter::~SimulatedMeter() { Stop(); }

bool SimulatedMeter::Start(std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    if (master_ >= 0) ::close(master_);
    master_ = -1;
    for (int& fd : wakeFd_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    return false;
  };
  if (thread_.joinable() || stop_ || status_.hungUp) return fail("the simulated meter has already run");
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail(Errno("posix_openpt"));
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) return fail(Errno("unlockpt"));
  char name[256];
  if (ptsname_r(master_, name, sizeof name) != 0) return fail(Errno("ptsname"));
  slavePath_ = name;
  // Also leaves the master reporting a closed program side until the program opens the device.
  TouchSlave(slavePath_, true);
  if (pipe2(wakeFd_, O_NONBLOCK | O_CLOEXEC) != 0) return fail(Errno("pipe"));
  if (!config_.linkPath.empty()) {
    struct stat st {};
    if (lstat(config_.linkPath.c_str(), &st) == 0) {
      // Replace the link an earlier run left to a pseudo-terminal, nothing else that is there.
      char target[PATH_MAX];
      const ssize_t n =
          S_ISLNK(st.st_mode) ? readlink(config_.linkPath.c_str(), target, sizeof target - 1) : -1;
      if (n <= 0 || std::string(target, static_cast<size_t>(n)).rfind("/dev/pts/", 0) != 0)
        return fail(config_.linkPath + " exists and is not a link to a pseudo-terminal");
      ::unlink(config_.linkPath.c_str());
    }
    if (symlink(slavePath_.c_str(), config_.linkPath.c_str()) != 0)
      return fail(Errno("symlink " + config_.linkPath));
  }
  start_ = Clock::now();
  nextFrame_ = mutedUntil_ = lineFreeAt_ = inputFreeAt_ = start_;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    status_.running = true;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

void SimulatedMeter::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  Wake();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLine();
  for (int& fd : wakeFd_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (!config_.linkPath.empty()) {
    // Remove the link only while it still points at our device.
    char target[PATH_MAX];
    const ssize_t n = readlink(config_.linkPath.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == slavePath_)
      ::unlink(config_.linkPath.c_str());
  }
  status_.running = false;
  changed_.notify_all();
}

void SimulatedMeter::Wake() {
  if (wakeFd_[1] >= 0) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_[1], &c, 1);
  }
}

void SimulatedMeter::EmitFrames(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  framesToEmit_ += std::max(count, 0);
  Wake();
}

void SimulatedMeter::SetMuted(bool muted) {
  std::lock_guard<std::mutex> lock(mutex_);
  runtimeMuted_ = muted;
  Wake();
}

void SimulatedMeter::HangUp() {
  std::lock_guard<std::mutex> lock(mutex_);
  hangUpRequested_ = true;
  Wake();
}

void SimulatedMeter::SetScript(std::vector<LiveSample> script, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  model_.SetScript(std::move(script), loop);
}

SimStatus SimulatedMeter::Status() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return status_;
}

std::vector<WireRecord> SimulatedMeter::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::vector<WireRecord> SimulatedMeter::Sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_;
}

CivilTime SimulatedMeter::MeterClock() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_.MeterClock();
}

std::array<uint8_t, 2> SimulatedMeter::RecordingInterval() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_.RecordingInterval();
}

Bytes SimulatedMeter::Memory() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_.Memory();
}

uint8_t SimulatedMeter::Cell(uint8_t address) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return model_.Cell(address);
}

bool SimulatedMeter::WaitUntil(const std::function<bool(const SimStatus&)>& done, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(status_); });
}

bool SimulatedMeter::WaitFramesSent(int count, int timeoutMs) const {
  return WaitUntil([count](const SimStatus& s) { return s.framesSent >= count; }, timeoutMs);
}

bool SimulatedMeter::WaitCommand(const std::string& name, int count, int timeoutMs) const {
  return WaitUntil(
      [&](const SimStatus& s) {
        auto it = s.commands.find(name);
        return it != s.commands.end() && it->second >= count;
      },
      timeoutMs);
}

double SimulatedMeter::Ms(Clock::time_point t) const {
  return std::chrono::duration<double, std::milli>(t - start_).count();
}

void SimulatedMeter::Trace(const std::string& line) {
  if (config_.trace) config_.trace(line);
}

bool SimulatedMeter::Muted(Clock::time_point now) const {
  return runtimeMuted_ || now < mutedUntil_ || hangUpArmed_;
}

void SimulatedMeter::Queue(std::vector<Emission> emissions, Clock::time_point now) {
  Clock::time_point at = now;
  for (Emission& e : emissions) {
    at += std::chrono::milliseconds(e.delayMs);
    Pending p;
    p.bytes = std::move(e.bytes);
    p.what = std::move(e.what);
    p.notBefore = at;
    p.liveFrame = e.liveFrame;
    p.hangUpAfter = e.hangUpAfter;
    p.muteAfterMs = e.muteAfterMs;
    queue_.push_back(std::move(p));
  }
}

void SimulatedMeter::Finished(const Pending& p, bool delivered, Clock::time_point now) {
  if (delivered) {
    AppendToLog(sent_, WireRecord{Ms(now), p.what, p.bytes});
    Trace("sent " + p.what + ": " + HexString(p.bytes));
    if (p.liveFrame) {
      ++status_.framesSent;
      if (pendingAck_) ++status_.missingAcks;
      pendingAck_ = true;
      ++(inExchange_ ? status_.framesDuringExchanges : status_.unacknowledged);
    }
    if (p.what.compare(0, 6, "block ") == 0) ++status_.blocksSent;
  } else if (p.liveFrame) {
    ++status_.framesDiscarded;
  }
  if (p.muteAfterMs > 0) {
    mutedUntil_ = now + std::chrono::milliseconds(p.muteAfterMs);
    Trace("silent for " + std::to_string(p.muteAfterMs) + " ms");
  }
  if (p.hangUpAfter && !hangUpArmed_) {
    // A pseudo-terminal loses what the program has not read when its master closes; a real line
    // would not. So the line closes once the program answers (it has read the bytes) or after a
    // grace period, and nothing more goes out meanwhile.
    hangUpArmed_ = true;
    hangUpAt_ = now + kHangUpGrace;
  }
}

void SimulatedMeter::WriteDue(Clock::time_point now) {
  while (!queue_.empty()) {
    Pending& p = queue_.front();
    if (!status_.programOpen || Muted(now)) {
      // A real line loses what is sent while nobody listens or the meter is silent.
      Finished(p, false, now);
      queue_.pop_front();
      continue;
    }
    if (now < p.notBefore || writeBlocked_) return;
    size_t allowed = p.bytes.size() - p.written;
    if (config_.pace) {
      if (p.written == 0) {
        lineFreeAt_ = std::max(lineFreeAt_, p.notBefore);
        if (now - lineFreeAt_ > 2 * kByteTime) lineFreeAt_ = now - kByteTime;
      }
      // A byte is handed over once its ten bit times have passed on the line.
      const auto due = static_cast<size_t>(std::max<int64_t>(0, (now - lineFreeAt_) / kByteTime));
      allowed = std::min(allowed, due);
      if (allowed == 0) return;
    }
    const ssize_t n = ::write(master_, p.bytes.data() + p.written, allowed);
    if (n < 0) {
      if (errno == EINTR) return;
      if (errno == EAGAIN) {
        // The program has stopped reading and the line is full: wait until it takes bytes again.
        writeBlocked_ = true;
        ++status_.blockedWrites;
        return;
      }
      ProgramClosed(now);
      continue;
    }
    p.written += static_cast<size_t>(n);
    if (config_.pace) lineFreeAt_ += kByteTime * n;
    if (p.written < p.bytes.size()) return;
    Finished(p, true, now);
    queue_.pop_front();
  }
}

void SimulatedMeter::ReadCommands(Clock::time_point now) {
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return;  // EAGAIN: all read; EIO: the program's side is closed
    if (hangUpArmed_) {
      hangUpRequested_ = true;  // the line is dead: what the program sent now is lost
      return;
    }
    for (const auto& frame : splitter_.Feed(buf, static_cast<size_t>(n))) {
      const std::string name = model_.NameOf(frame.data());
      AppendToLog(received_, WireRecord{Ms(now), name, Bytes(frame.begin(), frame.end())});
      ++status_.commands[name];
      if (name == "X") {
        ++status_.acks;
        pendingAck_ = false;
        // The first 'X' after an exchange answers one of the frames sent during it; which of the
        // others the purge took is unknown, so those stay out of the count.
        if (inExchange_)
          inExchange_ = false;
        else if (status_.unacknowledged > 0)
          --status_.unacknowledged;
      } else {
        status_.framesDuringExchanges += status_.unacknowledged;
        status_.unacknowledged = 0;
        inExchange_ = true;
      }
      Trace("heard " + name + ": " + HexString(frame.data(), frame.size()));
      // A pseudo-terminal hands the program's frame over at once; on the line its ten bytes take
      // their ten bit times each, one frame after the other, before the meter can answer.
      Clock::time_point heard = now;
      if (config_.pace) {
        inputFreeAt_ = std::max(inputFreeAt_, now) + kByteTime * static_cast<int64_t>(frame.size());
        heard = inputFreeAt_;
      }
      Queue(model_.OnCommand(frame.data()), heard);
    }
  }
}

void SimulatedMeter::ProgramClosed(Clock::time_point now) {
  if (!status_.programOpen) return;
  status_.programOpen = false;
  writeBlocked_ = false;
  Trace("program closed the port");
  while (!queue_.empty()) {
    Finished(queue_.front(), false, now);
    queue_.pop_front();
  }
  // Bytes written just before the close still wait in the slave's input; a real line has lost them.
  TouchSlave(slavePath_, false);
  splitter_ = CommandSplitter();
}

bool SimulatedMeter::CheckProgramOpen() {
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, 0) < 0) return false;
  if (p.revents & (POLLHUP | POLLERR)) {
    // What the program wrote before it closed again reached the meter; its answers are lost.
    if (p.revents & POLLIN) ReadCommands(Clock::now());
    return false;
  }
  if (!status_.programOpen) {
    status_.programOpen = true;
    lineFreeAt_ = inputFreeAt_ = Clock::now();
    Trace("program opened the port");
  }
  return true;
}

void SimulatedMeter::CloseLine() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

SimulatedMeter::Clock::time_point SimulatedMeter::NextDeadline(Clock::time_point now) const {
  Clock::time_point next = now + std::chrono::milliseconds(500);
  if (model_.Streaming() && config_.framePeriodMs > 0) next = std::min(next, nextFrame_);
  if (!queue_.empty() && !writeBlocked_) {
    const Pending& p = queue_.front();
    Clock::time_point due = p.notBefore;
    if (config_.pace) due = std::max(due, lineFreeAt_ + kByteTime);
    next = std::min(next, due);
  }
  if (now < mutedUntil_) next = std::min(next, mutedUntil_);
  if (hangUpArmed_) next = std::min(next, hangUpAt_);
  return std::max(next, now);
}

void SimulatedMeter::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  bool wasStreaming = false;
  while (!stop_) {
    Clock::time_point now = Clock::now();
    if (hangUpArmed_ && now >= hangUpAt_) hangUpRequested_ = true;
    if (hangUpRequested_) {
      Trace("hanging up");
      CloseLine();
      status_.hungUp = true;
      status_.programOpen = false;
      break;
    }
    if (!status_.programOpen) CheckProgramOpen();

    const bool streaming = model_.Streaming();
    if (streaming && !wasStreaming) nextFrame_ = now;
    wasStreaming = streaming;
    if (streaming) {
      const auto period = std::chrono::milliseconds(config_.framePeriodMs);
      if (config_.framePeriodMs > 0 && now >= nextFrame_) {
        // A period shorter than the line needs for a frame must not pile frames up unsent.
        const bool lineBusy =
            std::any_of(queue_.begin(), queue_.end(), [](const Pending& p) { return p.liveFrame; });
        if (!lineBusy) Queue(model_.NextLiveFrame(), now);
        nextFrame_ += period;
        if (nextFrame_ <= now) nextFrame_ = now + period;  // fell behind: do not burst
      }
      for (; framesToEmit_ > 0; --framesToEmit_) Queue(model_.NextLiveFrame(), now);
    }
    framesToEmit_ = 0;

    WriteDue(now);

    status_.streaming = model_.Streaming();
    status_.downloading = model_.Downloading();
    status_.muted = Muted(now);
    status_.pendingOutput = static_cast<int>(queue_.size());
    changed_.notify_all();
    if (hangUpRequested_) continue;

    Clock::time_point deadline = NextDeadline(now);
    if (!status_.programOpen) deadline = std::min(deadline, now + kClosedRecheck);
    pollfd fds[2] = {{wakeFd_[0], POLLIN, 0}, {master_, 0, 0}};
    nfds_t count = 1;
    if (status_.programOpen) {
      fds[1].events = static_cast<short>(POLLIN | (writeBlocked_ ? POLLOUT : 0));
      count = 2;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now);
    timespec ts{static_cast<time_t>(wait.count() / 1000000000), static_cast<long>(wait.count() % 1000000000)};
    lock.unlock();
    const int ready = ::ppoll(fds, count, &ts, nullptr);
    lock.lock();
    if (ready <= 0) continue;
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wakeFd_[0], drain, sizeof drain) > 0) {
      }
    }
    now = Clock::now();
    if (count == 2 && (fds[1].revents & POLLOUT)) writeBlocked_ = false;
    if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadCommands(now);
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR))) ProgramClosed(now);
  }
  changed_.notify_all();
}

}  // namespace kv527sim
