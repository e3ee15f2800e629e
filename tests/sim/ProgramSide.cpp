#include "ProgramSide.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using kv527sim::Bytes;

bool ProgramSide::Open(const std::string& device) {
  Close();
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return false;
  termios t{};
  tcgetattr(fd_, &t);
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  tcsetattr(fd_, TCSANOW, &t);
  return true;
}

void ProgramSide::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Bytes ProgramSide::Frame(const std::string& letters, const Bytes& params) {
  Bytes f(10, 0x00);
  f[0] = 0x02;
  f[9] = 0x03;
  size_t i = 1;
  for (char c : letters) f[i++] = static_cast<uint8_t>(c);
  for (uint8_t b : params) f[i++] = b;
  return f;
}

void ProgramSide::Send(const std::string& letters, const Bytes& params) { Write(Frame(letters, params)); }

void ProgramSide::Write(const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN)
      return;
  }
}

int ProgramSide::Pending() {
  int n = 0;
  if (ioctl(fd_, FIONREAD, &n) != 0) return 0;
  return n;
}

Bytes ProgramSide::Take(int count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Pending() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Bytes out(static_cast<size_t>(std::min(count, Pending())));
  if (!out.empty()) {
    const ssize_t n = ::read(fd_, out.data(), out.size());
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  return out;
}

Bytes ProgramSide::TakeAll() { return Take(Pending(), 0); }

bool ProgramSide::HungUp() {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}
