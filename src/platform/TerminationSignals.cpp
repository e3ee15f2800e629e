#include "TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

#include "Errors.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The write end of the pipe for the handler; -1 while no TerminationSignals exists.
std::atomic<int> g_wakeFd{-1};
struct sigaction g_previous[std::size(kSignals)];

extern "C" void OnTerminationSignal(int signal) {
  const int savedErrno = errno;
  const int fd = g_wakeFd.load();
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (g_wakeFd.load() >= 0) throw std::logic_error("Termination signals are already being watched");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe2");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  g_wakeFd.store(writeFd_);

  notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });

  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals() {
  // The handlers go first, so none of them writes to a pipe that is being closed.
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
  g_wakeFd.store(-1);
  delete notifier_;
  close(readFd_);
  close(writeFd_);
}

void TerminationSignals::Drain() {
  unsigned char buffer[64];
  bool woken = false;
  while (read(readFd_, buffer, sizeof buffer) > 0) woken = true;
  if (woken && onSignal_) Guarded(onSignal_);
}

void CloseOrExit(const std::function<void()>& close) noexcept {
  std::string message;
  try {
    close();
    return;
  } catch (const std::exception& e) {
    // A silent abort (EAbort) is a failure here too: the window did not close as asked.
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  QString program = QCoreApplication::applicationName();
  if (program.isEmpty()) program = QStringLiteral("kv527");
  std::fprintf(stderr, "%s: %s\n", qPrintable(program), message.c_str());
  std::fflush(stderr);
  // Leaving at once: the close steps broke off half-way, and running the rest of the program's
  // shutdown on top of that could hang or fail again.
  std::_Exit(1);
}
