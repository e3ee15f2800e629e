#include "FakeComPort.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace {
QString Quoted(const QString& path) { return QStringLiteral("\"%1\"").arg(path); }

const char* KindName(WireEvent::Kind kind) {
  switch (kind) {
    case WireEvent::Open:
      return "open";
    case WireEvent::OpenFailed:
      return "open-failed";
    case WireEvent::Close:
      return "close";
    case WireEvent::Write:
      return "write";
    case WireEvent::PurgeInput:
      return "purge-input";
    case WireEvent::PurgeOutput:
      return "purge-output";
    case WireEvent::Error:
      return "error";
  }
  return "?";
}
}  // namespace

// Reads pairs of hex digits, with whitespace allowed only between bytes: "02 4a" gives {0x02,
// 0x4A}, while "2 4a" throws, because the space follows a lone digit.
Bytes Hex(std::string_view hex) {
  Bytes bytes;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (high >= 0) throw std::invalid_argument("Hex: a byte needs two digits");
      continue;
    }
    if (!std::isxdigit(static_cast<unsigned char>(c)))
      throw std::invalid_argument(std::string("Hex: not a hex digit: ") + c);
    // Letters of either case map alike: 'B' and 'b' both give 11.
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("Hex: odd number of digits");
  return bytes;
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string ToHex(const Bytes& bytes) {
  std::string text;
  // Four characters hold two digits, a terminator and a spare one; the uint8_t is promoted to int,
  // so "%02X" yields 00 to FF.
  char digits[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
    // The space goes before every byte but the first: {0x02, 0x4A} gives "02 4A", and no bytes
    // give an empty string.
    if (i) text += ' ';
    text += digits;
  }
  return text;
}

// Always 10 bytes: 0x02, the letter, the parameters in slots 2 to 8 padded with 0x00, then 0x03.
// For example, letter 0x53 with {0x01} gives 02 53 01 00 00 00 00 00 00 03.
Bytes CommandBytes(uint8_t letter, std::initializer_list<uint8_t> params) {
  if (params.size() > 7) throw std::invalid_argument("CommandBytes: at most seven parameter bytes");
  Bytes frame(10, 0x00);
  frame[0] = 0x02;
  frame[1] = letter;
  std::copy(params.begin(), params.end(), frame.begin() + 2);
  frame[9] = 0x03;
  return frame;
}

// ---- ReplyRule

ReplyRule& ReplyRule::Reply(Ms delay, Bytes bytes) {
  // The fixed reply is captured once; the written bytes passed in are ignored.
  chunks_.push_back({delay, [bytes = std::move(bytes)](const Bytes&) { return bytes; }});
  return *this;
}

ReplyRule& ReplyRule::Reply(Ms delay, std::function<Bytes(const Bytes&)> make) {
  chunks_.push_back({delay, std::move(make)});
  return *this;
}

ReplyRule& ReplyRule::Do(std::function<void(FakeDevice&)> action) {
  actions_.push_back(std::move(action));
  return *this;
}

ReplyRule& ReplyRule::Times(int count) {
  // Received skips a rule at zero and counts down only positive values, so a negative remaining_
  // would mean unlimited; Times clamps to 0 and therefore cannot set that.
  remaining_ = std::max(count, 0);
  return *this;
}

// ---- FakeDevice

FakeDevice& FakeDevice::SetOpens(bool opens) {
  opens_ = opens;
  return *this;
}

FakeDevice& FakeDevice::SetBusy(bool busy) {
  busy_ = busy;
  return *this;
}

ReplyRule& FakeDevice::On(Bytes written) {
  // The rule matches only a single write equal byte for byte, not bytes split across writes.
  return On([expected = std::move(written)](const Bytes& bytes) { return bytes == expected; });
}

ReplyRule& FakeDevice::On(std::function<bool(const Bytes&)> match) {
  // Rules are tried in the order they were added.
  rules_.emplace_back();
  rules_.back().match_ = std::move(match);
  return rules_.back();
}

FakeDevice& FakeDevice::DeliverAt(Ms time, Bytes bytes) {
  Schedule(time, std::move(bytes));
  // A time already reached is delivered now, instead of waiting for the next clock advance.
  if (time <= clock_.Elapsed()) TimeAdvanced(clock_.Elapsed());
  return *this;
}

FakeDevice& FakeDevice::DeliverAfter(Ms ms, Bytes bytes) {
  return DeliverAt(clock_.Elapsed() + ms, std::move(bytes));
}

void FakeDevice::Vanish() {
  vanished_ = true;
  // Pending and queued bytes are dropped, and Schedule refuses new ones until Reappear, so replies
  // to writes made in between are lost.
  scheduled_.clear();
  input_.clear();
}

void FakeDevice::Reappear() { vanished_ = false; }

Bytes FakeDevice::Written() const {
  Bytes all;
  // Joins all writes in order; writes_ keeps the boundaries between them.
  for (const Bytes& write : writes_) all.insert(all.end(), write.begin(), write.end());
  return all;
}

void FakeDevice::Schedule(Ms time, Bytes bytes) {
  if (!vanished_) scheduled_.emplace(time, std::move(bytes));
}

void FakeDevice::TimeAdvanced(Ms now) {
  // The loop relies on begin() holding the earliest due time and stops at the first entry still in
  // the future.
  while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
    auto first = scheduled_.begin();
    // Nobody listening: the bytes are gone, as on a real line.
    if (port_) input_.insert(input_.end(), first->second.begin(), first->second.end());
    scheduled_.erase(first);
  }
}

void FakeDevice::Received(const Bytes& written) {
  writes_.push_back(written);
  for (ReplyRule& rule : rules_) {
    // Only the first rule that matches and has uses left answers; later rules are not tried.
    if (rule.remaining_ == 0 || !rule.match_(written)) continue;
    if (rule.remaining_ > 0) --rule.remaining_;
    ++rule.matched_;
    const Ms now = clock_.Elapsed();
    // Each delay counts from the write, not from the previous chunk: chunks at 0 and 20 ms after a
    // write at 100 arrive at 100 and 120.
    for (const ReplyRule::Chunk& chunk : rule.chunks_) Schedule(now + chunk.delay, chunk.make(written));
    // Replies due at once arrive at once.
    TimeAdvanced(now);
    // Actions run after the replies are scheduled and may close the port or make the device
    // vanish.
    for (const auto& action : rule.actions_) action(*this);
    return;
  }
}

// ---- FakeDevices

FakeDevices::FakeDevices(VirtualClock& clock) : clock_(clock) {
  listenerId_ = clock_.AddListener([this](VirtualClock::Ms now) {
    for (auto& entry : devices_) entry.second->TimeAdvanced(now);
  });
}

FakeDevices::~FakeDevices() { clock_.Remove(listenerId_); }

FakeDevice& FakeDevices::Add(const QString& nameOrPath) {
  // Keyed by the normalised path, so a name and its full path reach one device; adding it again
  // returns the same device with its rules.
  const QString path = TComPort::DevicePath(nameOrPath);
  auto& slot = devices_[path];
  if (!slot) slot.reset(new FakeDevice(path, clock_));
  return *slot;
}

FakeDevice* FakeDevices::Find(const QString& path) {
  auto it = devices_.find(path);
  return it == devices_.end() ? nullptr : it->second.get();
}

std::vector<std::string> FakeDevices::TraceLines() const {
  std::vector<std::string> lines;
  for (const WireEvent& event : trace_) {
    std::string line =
        std::to_string(event.time) + ' ' + event.device.toStdString() + ' ' + KindName(event.kind);
    if (!event.bytes.empty()) line += ' ' + ToHex(event.bytes);
    if (!event.message.isEmpty()) line += ": " + event.message.toStdString();
    lines.push_back(std::move(line));
  }
  return lines;
}

void FakeDevices::Record(WireEvent::Kind kind, const QString& device, Bytes bytes, QString message) {
  trace_.push_back(WireEvent{clock_.Elapsed(), device, kind, std::move(bytes), std::move(message)});
}

// ---- FakeComPort

FakeComPort::FakeComPort(VirtualClock& clock, FakeDevices& devices) : clock_(clock), devices_(devices) {}

FakeComPort::~FakeComPort() {
  // The clock pump is removed first, so it cannot call DispatchRx on a port being destroyed.
  SetAutoDispatch(false);
  if (device_) Close();
}

void FakeComPort::SetActive(bool active) {
  if (active == Active()) return;
  if (!active) {
    Close();
    return;
  }
  const QString path = DeviceName();
  FakeDevice* device = devices_.Find(path);
  QString message;
  // A missing, non-opening or vanished device reports "no such file"; a busy device, or one held
  // by another port, reports "in use".
  if (!device || !device->opens_ || device->vanished_)
    message = QStringLiteral("Cannot open serial port %1: No such file or directory").arg(Quoted(path));
  else if (device->busy_ || device->port_)
    message = QStringLiteral("Serial port %1 is in use by another program").arg(Quoted(path));
  if (!message.isEmpty()) {
    devices_.Record(WireEvent::OpenFailed, path, {}, message);
    RaiseError(message);
  }
  device_ = device;
  device->port_ = this;
  // Input left from earlier is discarded, so a new open starts with an empty queue.
  device->input_.clear();
  ++device->openCount_;
  devices_.Record(WireEvent::Open, path);
}

void FakeComPort::Close() {
  devices_.Record(WireEvent::Close, device_->path_);
  device_->port_ = nullptr;
  device_->input_.clear();
  device_ = nullptr;
}

void FakeComPort::CheckUsable() {
  if (!device_) {
    const QString message = QStringLiteral("Serial port %1 is not open").arg(Quoted(DeviceName()));
    devices_.Record(WireEvent::Error, DeviceName(), {}, message);
    RaiseError(message);
  }
  if (device_->vanished_) {
    const QString message = QStringLiteral("Serial port %1 was disconnected").arg(Quoted(DeviceName()));
    devices_.Record(WireEvent::Error, DeviceName(), {}, message);
    // The port is closed before the error is raised, so later calls report "not open".
    Close();
    RaiseError(message);
  }
}

int FakeComPort::Read(uint8_t* buffer, int length) {
  CheckUsable();
  // Negative lengths count as 0, and the count is capped by the queue: asking for 8 with 3 queued
  // returns 3.
  const int count = std::min<int>(std::max(length, 0), static_cast<int>(device_->input_.size()));
  std::copy_n(device_->input_.begin(), count, buffer);
  device_->input_.erase(device_->input_.begin(), device_->input_.begin() + count);
  return count;
}

int FakeComPort::Write(const uint8_t* buffer, int length) {
  CheckUsable();
  if (length <= 0) return 0;
  Bytes bytes(buffer, buffer + length);
  // The write is recorded before the device answers, so events from rule actions follow it in the
  // trace.
  devices_.Record(WireEvent::Write, device_->path_, bytes);
  // Keep the device alive across a rule that closes this port (through an action).
  FakeDevice& device = *device_;
  device.Received(bytes);
  return length;
}

void FakeComPort::PurgeInput() {
  // Unlike the other operations, purging a closed port does nothing and raises nothing.
  if (!device_) return;
  CheckUsable();  // a vanished device fails here as on the real port
  device_->input_.clear();
  ++device_->inputPurges_;
  devices_.Record(WireEvent::PurgeInput, device_->path_);
}

void FakeComPort::PurgeOutput() {
  CheckUsable();
  // Written bytes reach the fake device at once: there is never an output queue to discard.
  ++device_->outputPurges_;
  devices_.Record(WireEvent::PurgeOutput, device_->path_);
}

int FakeComPort::PendingInputCount() {
  CheckUsable();
  return static_cast<int>(device_->input_.size());
}

bool FakeComPort::WaitForInput(int count, uint32_t timeoutMs) {
  CheckUsable();
  // No real waiting: the clock jumps straight to the next scheduled delivery or the deadline,
  // whichever is sooner. From 100 with a 50 ms timeout and bytes due at 120, it advances 20,
  // checks, then advances to 150 and returns false if still short.
  const VirtualClock::Ms deadline = clock_.Elapsed() + timeoutMs;
  for (;;) {
    if (static_cast<int>(device_->input_.size()) >= count) return true;
    const VirtualClock::Ms now = clock_.Elapsed();
    if (now >= deadline) return false;
    VirtualClock::Ms next = deadline;
    if (!device_->scheduled_.empty())
      next = std::min(next, std::max(device_->scheduled_.begin()->first, now));
    clock_.Advance(next - now);
    // Something that listens to the clock may have closed the port or taken the device away.
    CheckUsable();
  }
}

bool FakeComPort::DispatchRx() {
  // dispatching_ stops re-entry from inside the handler, and nothing runs without an rx handler.
  if (dispatching_ || !device_ || !HasOnRxChar()) return false;
  if (device_->vanished_) {
    // The real port learns of a hang-up from its receive watch; it is reported once, then closed.
    Guarded([this] { CheckUsable(); });
    return true;
  }
  const int count = static_cast<int>(device_->input_.size());
  if (count == 0) return false;
  dispatching_ = true;
  // Resets dispatching_ on every exit from this function, including unwinding by an exception.
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{dispatching_};
  ++rxRuns_;
  // The count is taken before the call; bytes that arrive during the handler are reported by the
  // next run.
  Guarded([this, count] { FireRxChar(count); });
  return true;
}

void FakeComPort::SetAutoDispatch(bool on) {
  // At most one pump is installed; a pumpId_ of 0 means none.
  if (on && !pumpId_) pumpId_ = clock_.AddPump([this] { DispatchRx(); });
  if (!on && pumpId_) {
    clock_.Remove(pumpId_);
    pumpId_ = 0;
  }
}
