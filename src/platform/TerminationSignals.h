#pragma once
// SIGTERM (a desktop session logging out, `kill`) and SIGINT (Ctrl+C in a terminal) close the
// main window the way its close box does. A signal handler may do almost nothing, so it only
// wakes the event loop through a pipe; the close itself then runs on the GUI thread like any
// other window event.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers. `onSignal` runs on this object's thread once per wake-up, however many
  // signals came meanwhile. One object at a time: a second one raises std::logic_error.
  explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  // Puts back the handlers that were there before.
  ~TerminationSignals() override;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
  int readFd_ = -1;
  int writeFd_ = -1;
};

// Runs `close` (the main window's close steps). When those steps fail with an error, a silent
// abort included, there is nobody left to read a message box: the error goes to standard error
// and the process ends with exit status 1.
void CloseOrExit(const std::function<void()>& close) noexcept;
