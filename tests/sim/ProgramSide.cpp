/*
 * Drives a PosixComPort the way the program's own port is driven, swallowing each EAbort so that a
 * dead line shows up as no bytes rather than an exception. Open installs an error handler that
 * records a hang-up and aborts the operation. Take polls Pending every millisecond until enough
 * bytes wait or the time runs out.
 */
#include "ProgramSide.h"

#include <chrono>
#include <thread>

#include "PosixComPort.h"

using kv527sim::Bytes;

ProgramSide::ProgramSide() = default;
ProgramSide::~ProgramSide() { Close(); }

bool ProgramSide::Open(const std::string& device) {
  Close();
  port_ = std::make_unique<PosixComPort>();
  // Like the program's main port: an error of the line ends the operation silently.
  port_->SetOnError([this](TComPort&, const EComError&, TComAction& action) {
    hungUp_ = true;
    action = caAbort;
  });
  hungUp_ = false;
  port_->SetDeviceName(QString::fromStdString(device));
  try {
    port_->SetActive(true);
  } catch (const EAbort&) {
  }
  // Success is judged by whether the port came up, since a failed activation may abort instead of
  // returning.
  return port_->Active();
}

void ProgramSide::Close() {
  if (port_) port_->SetActive(false);
  port_.reset();
}

Bytes ProgramSide::Frame(const std::string& letters, const Bytes& params) {
  Bytes f(10, 0x00);
  f[0] = 0x02;
  f[9] = 0x03;
  size_t i = 1;
  // Letters and params fill bytes 1 to 8, so together they must not exceed 8 bytes.
  for (char c : letters) f[i++] = static_cast<uint8_t>(c);
  for (uint8_t b : params) f[i++] = b;
  return f;
}

void ProgramSide::Send(const std::string& letters, const Bytes& params) { Write(Frame(letters, params)); }

void ProgramSide::Write(const Bytes& bytes) {
  try {
    port_->Write(bytes.data(), static_cast<int>(bytes.size()));
  } catch (const EAbort&) {
  }
}

int ProgramSide::Pending() {
  try {
    return port_->Active() ? port_->PendingInputCount() : 0;
  } catch (const EAbort&) {
    return 0;
  }
}

Bytes ProgramSide::Take(int count, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Pending() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // When the time ran out, only what waits is read, and Read may return fewer bytes still.
  Bytes out(static_cast<size_t>(std::min(count, Pending())));
  if (!out.empty()) {
    try {
      out.resize(static_cast<size_t>(port_->Read(out.data(), static_cast<int>(out.size()))));
    } catch (const EAbort&) {
      out.clear();
    }
  }
  return out;
}

Bytes ProgramSide::TakeAll() { return Take(Pending(), 0); }

bool ProgramSide::HungUp() {
  Pending();  // asks the device, which reports a line that went away
  return hungUp_ && !port_->Active();
}
