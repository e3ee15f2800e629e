#pragma once
// The program's end of the line in the simulated meter's tests: the program's own serial port on
// the slave device, writing command frames and waiting, with a time limit, for the meter's bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MeterProtocol.h"

class PosixComPort;

class ProgramSide {
 public:
  ProgramSide();
  ~ProgramSide();
  bool Open(const std::string& device);
  void Close();

  // A 10-byte command frame: 0x02, `letters` and then `params` from byte 1 on, zeros, 0x03.
  static kv527sim::Bytes Frame(const std::string& letters, const kv527sim::Bytes& params = {});
  void Send(const std::string& letters, const kv527sim::Bytes& params = {});
  void Write(const kv527sim::Bytes& bytes);

  int Pending();
  // Waits until at least `count` bytes wait (or `timeoutMs` passed) and takes exactly `count` of
  // them; fewer when the time ran out.
  kv527sim::Bytes Take(int count, int timeoutMs = 5000);
  // Takes whatever waits now.
  kv527sim::Bytes TakeAll();
  // True once the port has reported that the line went away (the meter hung up).
  bool HungUp();

 private:
  std::unique_ptr<PosixComPort> port_;
  bool hungUp_ = false;
};
