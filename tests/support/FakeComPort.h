#pragma once
// A scripted serial port on virtual time, and the fake devices it opens.
//
//   VirtualClock clock;                    // declare in this order: devices and ports
//   FakeDevices devices(clock);            // refer to the ones above them
//   FakeDevice& meter = devices.Add("A");  // device path "/dev/A", like TComPort::DevicePath
//   meter.OnCommand('K').Reply(20, Text("527\r"));
//   meter.OnCommand('V').Reply(10, Hex("01 02 03")).Reply(40, Hex("04 05 06 07 08 09 0A 64"));
//   meter.DeliverAt(500, liveFrame);       // a live frame at virtual time 500 ms
//   devices.Add("B").SetBusy(true);        // held by another program
//   FakeComPort port(clock, devices);
//
// Bytes a device sends arrive in the open port's input queue when their virtual time has come;
// while no port has the device open they are lost, as on a real line. Reply rules match one
// Write call's bytes exactly (or by predicate); the first rule that matches and has uses left
// answers. Everything the ports do is recorded in devices.Trace().
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ComPort.h"
#include "VirtualClock.h"

using Bytes = std::vector<uint8_t>;

// "02 4B 00" (spaces optional) -> bytes; malformed text throws std::invalid_argument.
Bytes Hex(std::string_view hex);
// The bytes of a text, as they stand.
Bytes Text(std::string_view text);
// Bytes as "02 4B 00", for readable failure messages.
std::string ToHex(const Bytes& bytes);
// A 10-byte command frame: 0x02, the letter, up to seven parameter bytes (the rest 0x00), 0x03.
Bytes CommandBytes(uint8_t letter, std::initializer_list<uint8_t> params = {});

class FakeDevice;
class FakeComPort;

// One entry of the wire trace: what a port did, when, and on which device.
struct WireEvent {
  enum Kind { Open, OpenFailed, Close, Write, PurgeInput, PurgeOutput, Error };
  VirtualClock::Ms time = 0;
  QString device;  // device path
  Kind kind = Write;
  Bytes bytes;      // Write: the bytes written
  QString message;  // OpenFailed, Error: the error's text
};

// What a device does when a written frame matches.
class ReplyRule {
 public:
  using Ms = VirtualClock::Ms;
  // Sends `bytes` `delay` ms after the write (each chunk's delay counts from the write).
  ReplyRule& Reply(Ms delay, Bytes bytes);
  // Sends what `make` returns for the written bytes (an echo, a computed answer).
  ReplyRule& Reply(Ms delay, std::function<Bytes(const Bytes& written)> make);
  // Runs `action` when the rule matches, after its replies are scheduled (e.g. the device vanishes).
  ReplyRule& Do(std::function<void(FakeDevice&)> action);
  // The rule answers at most `count` writes; by default it answers every matching write.
  ReplyRule& Times(int count);
  ReplyRule& Once() { return Times(1); }
  // How many writes this rule has answered.
  int Matched() const { return matched_; }

 private:
  friend class FakeDevice;
  struct Chunk {
    Ms delay;
    std::function<Bytes(const Bytes&)> make;
  };
  std::function<bool(const Bytes&)> match_;
  std::vector<Chunk> chunks_;
  std::vector<std::function<void(FakeDevice&)>> actions_;
  int remaining_ = -1;  // -1: unlimited
  int matched_ = 0;
};

class FakeDevice {
 public:
  using Ms = VirtualClock::Ms;

  const QString& Path() const { return path_; }

  // false: an open fails as for a device that does not exist.
  FakeDevice& SetOpens(bool opens);
  // true: an open fails as for a device in use by another program.
  FakeDevice& SetBusy(bool busy);

  // A rule for writes of exactly `written`, of a command frame with no parameters, or matching `match`.
  ReplyRule& On(Bytes written);
  ReplyRule& OnCommand(uint8_t letter) { return On(CommandBytes(letter)); }
  ReplyRule& On(std::function<bool(const Bytes& written)> match);

  // Bytes the device sends at virtual time `time` (at once when that time has passed), or `ms` from now.
  FakeDevice& DeliverAt(Ms time, Bytes bytes);
  FakeDevice& DeliverAfter(Ms ms, Bytes bytes);

  // The device disappears (unplugged): the open port's next operation is a port error, reported
  // once, and the port closes; opens fail until Reappear().
  void Vanish();
  void Reappear();
  bool Vanished() const { return vanished_; }

  bool IsOpen() const { return port_ != nullptr; }
  int OpenCount() const { return openCount_; }
  // Each Write call's bytes, in order, over the device's whole life.
  const std::vector<Bytes>& Writes() const { return writes_; }
  // All written bytes as one string.
  Bytes Written() const;
  int InputPurges() const { return inputPurges_; }
  int OutputPurges() const { return outputPurges_; }

 private:
  friend class FakeDevices;
  friend class FakeComPort;
  FakeDevice(QString path, VirtualClock& clock) : path_(std::move(path)), clock_(clock) {}

  void TimeAdvanced(Ms now);
  void Schedule(Ms time, Bytes bytes);
  void Received(const Bytes& written);

  QString path_;
  VirtualClock& clock_;
  bool opens_ = true;
  bool busy_ = false;
  bool vanished_ = false;
  FakeComPort* port_ = nullptr;
  int openCount_ = 0;
  std::deque<ReplyRule> rules_;         // a deque keeps references to rules valid
  std::multimap<Ms, Bytes> scheduled_;  // equal times keep their order of scheduling
  std::deque<uint8_t> input_;           // bytes that have arrived at the open port
  std::vector<Bytes> writes_;
  int inputPurges_ = 0;
  int outputPurges_ = 0;
};

// The fake devices by device path, and the trace of everything the ports did with them.
class FakeDevices {
 public:
  explicit FakeDevices(VirtualClock& clock);
  ~FakeDevices();
  FakeDevices(const FakeDevices&) = delete;
  FakeDevices& operator=(const FakeDevices&) = delete;

  // The device of a port name or path ("A" is "/dev/A"); made on first use.
  FakeDevice& Add(const QString& nameOrPath);
  FakeDevice& Add(const char* nameOrPath) { return Add(QString::fromUtf8(nameOrPath)); }
  // nullptr for a path no one added.
  FakeDevice* Find(const QString& path);

  const std::vector<WireEvent>& Trace() const { return trace_; }
  // The trace as lines like "120 /dev/A write 02 4B 00 00 00 00 00 00 00 03", for failure messages.
  std::vector<std::string> TraceLines() const;
  void ClearTrace() { trace_.clear(); }

  VirtualClock& Clock() { return clock_; }

 private:
  friend class FakeComPort;
  void Record(WireEvent::Kind kind, const QString& device, Bytes bytes = {}, QString message = {});

  VirtualClock& clock_;
  int listenerId_ = 0;
  std::map<QString, std::unique_ptr<FakeDevice>> devices_;
  std::vector<WireEvent> trace_;
};

// A TComPort on a fake device. All operations behave like the real port's, including the errors
// (missing or busy device, operations on a closed port, a vanished device).
class FakeComPort final : public TComPort {
 public:
  FakeComPort(VirtualClock& clock, FakeDevices& devices);
  ~FakeComPort() override;

  bool Active() const override { return device_ != nullptr; }
  void SetActive(bool active) override;
  int Read(uint8_t* buffer, int length) override;
  int Write(const uint8_t* buffer, int length) override;
  void PurgeInput() override;
  void PurgeOutput() override;
  int PendingInputCount() override;
  // Moves virtual time on, without processing messages, to the delivery that brings the count up
  // to `count` or to the time limit, whichever comes first.
  bool WaitForInput(int count, uint32_t timeoutMs) override;

  // What the event loop does for the real port: runs the attached receive handler once (inside
  // the handler guard) when bytes wait, unless it is already running; reports a vanished device.
  // Returns true when something ran.
  bool DispatchRx();
  // Lets every round of the clock's message processing call DispatchRx().
  void SetAutoDispatch(bool on);
  // How often the receive handler ran.
  int RxRuns() const { return rxRuns_; }

  // The device the port has open, or nullptr.
  FakeDevice* Device() const { return device_; }

 private:
  // Throws the port error for a closed port or a vanished device.
  void CheckUsable();
  void Close();

  VirtualClock& clock_;
  FakeDevices& devices_;
  FakeDevice* device_ = nullptr;
  bool dispatching_ = false;
  int rxRuns_ = 0;
  int pumpId_ = 0;
};
