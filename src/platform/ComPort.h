#pragma once
// The serial port as the program uses it: open/close by `Active`, a device name, reads of bytes
// already waiting, writes that queue behind earlier ones, purges, the count of waiting bytes, and
// the receive and error events. The real port (PosixComPort) and the test fake derive from it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "Errors.h"

enum TComAction { caFail, caAbort };

class WallClockWait;

class TComPort {
 public:
  // Receive event: `count` bytes are waiting. Runs on the GUI thread, one run at a time.
  using TRxCharEvent = std::function<void(TComPort& sender, int count)>;
  // Called before any error of the port is raised; the handler chooses the action.
  using TComErrorEvent = std::function<void(TComPort& sender, const EComError& e, TComAction& action)>;

  TComPort() = default;
  TComPort(const TComPort&) = delete;
  TComPort& operator=(const TComPort&) = delete;
  virtual ~TComPort() = default;

  // Open (true) or close (false). A failed open goes through the error path.
  virtual bool Active() const = 0;
  virtual void SetActive(bool active) = 0;

  // The device path. Changing it while the port is open is an error.
  QString DeviceName() const { return deviceName_; }
  void SetDeviceName(const QString& name);

  // Takes up to `length` bytes that are already waiting; never blocks. Returns the count read.
  virtual int Read(uint8_t* buffer, int length) = 0;
  // Queues the bytes behind those of earlier writes and returns without waiting for them.
  virtual int Write(const uint8_t* buffer, int length) = 0;
  // Discards the input queue; does nothing on a closed port.
  virtual void PurgeInput() = 0;
  // Discards the output queue.
  virtual void PurgeOutput() = 0;
  // Bytes waiting in the input queue, asked of the device at once (no event processing needed).
  virtual int PendingInputCount() = 0;
  // Blocks, processing no window messages, until at least `count` bytes wait in the input queue
  // or `timeoutMs` have passed; true when they wait. Queued output goes on draining meanwhile,
  // and a device that goes away is the same port error as in PendingInputCount. This is how a
  // reply wait sleeps instead of spinning: the caller keeps its own loop and its own end
  // conditions (its clock, its count) and blocks here for the time it has left, as
  // WaitForReply below does for a wait measured on the date and time:
  //
  //   while (port.PendingInputCount() < n && !wait.Over()) port.WaitForInput(n, wait.RemainingMs());
  //
  // A wait that ends only on an exact count asks for one more byte than already waits once that
  // count is passed, so it sleeps until something changes or its time is up. On the tests' fake
  // port the wait moves virtual time on to the next delivery or the time limit.
  virtual bool WaitForInput(int count, uint32_t timeoutMs) = 0;

  // Attaching and detaching the receive handler; while none is attached, bytes wait in the queue.
  void SetOnRxChar(TRxCharEvent handler);
  bool HasOnRxChar() const { return static_cast<bool>(onRxChar_); }
  void SetOnError(TComErrorEvent handler) { onError_ = std::move(handler); }

  // The system's serial port names, or the colon-separated entries of KV527_PORTS when that is set.
  static QStringList ListPortNames();
  // The device path of a port name: "/dev/" + name; an absolute name stays as it is.
  static QString DevicePath(const QString& portName);

 protected:
  // Reports an error: OnError first, then EAbort (caAbort) or EComError (caFail, or no handler).
  [[noreturn]] void RaiseError(const QString& message);
  // Called when the receive handler is attached or detached, so the port can start or stop watching.
  virtual void RxHandlerChanged() {}
  // Runs the attached receive handler, if any, with `count` waiting bytes.
  void FireRxChar(int count);

 private:
  QString deviceName_;
  TRxCharEvent onRxChar_;
  TComErrorEvent onError_;
};

// Runs a port operation whose failure the caller does not care about; false when it failed.
template <class Operation>
bool IgnoringPortErrors(Operation&& operation) {
  try {
    operation();
    return true;
  } catch (const EAbort&) {
  } catch (const EComError&) {
  }
  return false;
}

// A reply wait that processes no window messages: blocks until at least `count` bytes wait at
// `port` or `wait` is over, and tells whether they wait.
bool WaitForReply(TComPort& port, int count, WallClockWait& wait);
