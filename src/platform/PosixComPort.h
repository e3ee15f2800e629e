#pragma once
// The real serial port: a terminal device (built-in port, USB adapter or pseudo-terminal) at
// 9600 baud, 8 data bits, no parity, 1 stop bit, raw, without flow control.
//
// Waiting bytes are counted by asking the device itself, so the program's reply waits see them
// arrive without any event processing. Receive events come from the GUI thread's event loop,
// one run at a time, and only while a handler is attached. A device that goes away (hang-up,
// I/O error) is reported once and the port closed. A device open in another port object or
// another program is busy (an advisory lock, which also holds against root).
#include <memory>
#include <vector>

#include "ComPort.h"

class PosixComPort final : public TComPort {
 public:
  PosixComPort();
  ~PosixComPort() override;

  bool Active() const override { return fd_ >= 0; }
  void SetActive(bool active) override;
  int Read(uint8_t* buffer, int length) override;
  int Write(const uint8_t* buffer, int length) override;
  void PurgeInput() override;
  void PurgeOutput() override;
  int PendingInputCount() override;
  bool WaitForInput(int count, uint32_t timeoutMs) override;

 protected:
  void RxHandlerChanged() override;

 private:
  class Watcher;  // the event loop's watch on the device (Qt socket notifiers)
  struct WatcherDeleter {
    void operator()(Watcher* watcher) const;
  };

  void Open();
  void Close();
  // Writes as much of the output queue as the device takes now.
  void FlushOutput();
  // Raises the error for an operation on a closed port.
  void CheckOpen();
  // The device failed or went away: closes the port, then reports through the error path.
  [[noreturn]] void Fail(const char* operation, int error);
  [[noreturn]] void FailDisconnected();
  void OnReadable();
  void OnWritable();
  void UpdateWatch();

  int fd_ = -1;
  std::vector<uint8_t> output_;  // bytes the device has not taken yet, from outputHead_ on
  size_t outputHead_ = 0;
  bool dispatching_ = false;  // the receive handler is running
  bool inWatcher_ = false;    // a watcher callback is on the stack
  std::shared_ptr<bool> alive_;
  std::unique_ptr<Watcher, WatcherDeleter> watcher_;
};
