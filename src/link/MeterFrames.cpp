/*
 * Builds and sends command frames, unpacks live frames, decodes their fields, and cuts complete
 * live frames out of a receive buffer. The status bytes are decoded first, because the temperature
 * and dew-point signs come from Status2; the dew point then also depends on the other two
 * channels' overload flags. Cutting runs CutFrames into SeekFrame and MeterFrameChecksumOk, and
 * LiveFrameLength picks the length from the protocol version.
 */
#include "MeterFrames.h"

#include <algorithm>
#include <cstring>

#include "ComPort.h"

TCommandFrame TCommandFrame::Command(char letter) {
  TCommandFrame frame;
  // Only byte 1 changes; the default array already holds 0x02, seven zero parameter bytes and
  // 0x03.
  frame.Bytes[1] = static_cast<uint8_t>(letter);
  return frame;
}

void WriteCommandFrame(TComPort& port, const TCommandFrame& frame) {
  port.Write(frame.Bytes.data(), static_cast<int>(frame.Bytes.size()));
}

void WriteCommand(TComPort& port, char letter) { WriteCommandFrame(port, TCommandFrame::Command(letter)); }

TMeterFrame TMeterFrame::FromBytes(const uint8_t* frame) {
  TMeterFrame f;
  f.Status1 = frame[1];
  f.Status2 = frame[2];
  // High byte first: bytes 0x01 and 0xF4 give 500, which is 50.0 in tenths.
  f.Value1 = static_cast<uint16_t>(frame[3] << 8 | frame[4]);
  f.Value2 = static_cast<uint16_t>(frame[5] << 8 | frame[6]);
  f.Value3 = static_cast<uint16_t>(frame[7] << 8 | frame[8]);
  f.Checksum = frame[9];
  return f;
}

// ---- Decoding the live frame's fields -----------------------------------------------------------

namespace {
// Limits in tenths of the display unit.
constexpr uint16_t kOverloadAbove = 50000;
constexpr uint16_t kHumidityAbove = 999;
constexpr uint16_t kTemperatureAbove = 2200;
constexpr uint16_t kTemperatureBelow = 250;  // magnitude of the lowest negative reading
constexpr uint16_t kDewPointAbove = 2200;
constexpr double kOverloadValue = 999.9;

TLiveChannel Overloaded(bool negative) {
  TLiveChannel c;
  c.Value = kOverloadValue;
  c.Overload = true;
  c.Negative = negative;
  return c;
}
}  // namespace

void DecodeStatus1Bits(uint8_t s, TMeterStatus& status) {
  // The low two bits give a MaxMinMode from 0 to 3.
  status.MaxMinMode = s & 0x03;
  status.Hold = (s & 0x04) != 0;
  // A clear bit 3 means Celsius, so a set bit is the other unit.
  status.Celsius = (s & 0x08) == 0;
  status.RecOn = (s & 0x10) != 0;
  status.DewMode = (s & 0x20) != 0;
  status.AutoOff = (s & 0x40) != 0;
  status.LowBattery = (s & 0x80) != 0;
}

void DecodeStatus2Bits(uint8_t s, TLiveReading& reading) {
  reading.Status.RecFlashing = (s & 0x01) != 0;
  reading.Temperature.Negative = (s & 0x20) != 0;
  reading.DewPoint.Negative = (s & 0x80) != 0;
}

// Values are r / 10 rather than r × 0.1: the same reading, without the 0.30000000000000004 kind.
TLiveChannel HumidityReading(uint16_t raw) {
  // Raw 50001 is an overload and reads 999.9. Raw 1000 reads 100.0 and is marked out of range,
  // since only up to 999 is in range.
  if (raw > kOverloadAbove) return Overloaded(false);
  TLiveChannel c;
  c.Value = raw / 10.0;
  c.OutOfRange = raw > kHumidityAbove;
  return c;
}

TLiveChannel TemperatureReading(uint16_t raw, bool negative) {
  if (raw > kOverloadAbove) return Overloaded(negative);
  TLiveChannel c;
  c.Negative = negative;
  c.Value = negative ? -(raw / 10.0) : raw / 10.0;
  // The sign picks the limit: negative raw 300 reads -30.0 and is out of range (above 250), while
  // positive 300 reads 30.0 and is in range.
  c.OutOfRange = negative ? raw > kTemperatureBelow : raw > kTemperatureAbove;
  return c;
}

TLiveChannel DewPointReading(uint16_t raw, bool negative, bool rhOverload, bool temperatureOverload) {
  // An overload in %RH or the temperature forces the dew point to 999.9 as well, keeping its own
  // sign flag.
  if (raw > kOverloadAbove || rhOverload || temperatureOverload) return Overloaded(negative);
  TLiveChannel c;
  c.Negative = negative;
  c.OutOfRange = raw > kDewPointAbove;
  c.Value = negative ? -(raw / 10.0) : raw / 10.0;
  return c;
}

// Every version other than 100 uses the 11-byte form.
size_t LiveFrameLength(uint8_t protocolVersion) { return protocolVersion == 100 ? 10 : 11; }

uint8_t MeterFrameChecksum(const uint8_t* frame) {
  unsigned sum = 0;
  // Example: if bytes 1 to 8 sum to 0x1F3, the checksum is 0xF3. An unsigned sum of eight bytes
  // cannot overflow.
  for (int i = 1; i <= 8; ++i) sum += frame[i];
  return static_cast<uint8_t>(sum);
}

bool MeterFrameChecksumOk(const uint8_t* frame, size_t length) {
  // Any length other than 11 passes, so the 10-byte form is never rejected.
  return length != 11 || MeterFrameChecksum(frame) == frame[9];
}

bool SeekFrame(std::vector<uint8_t>& buffer, size_t length) {
  // A length of 0 ends the loop at once; otherwise the end-byte check would read before the
  // buffer's start.
  while (length > 0 && buffer.size() >= length) {
    const auto start = std::find(buffer.begin(), buffer.end(), kFrameStart);
    if (start == buffer.end()) {
      // With no start byte anywhere, nothing in the buffer can begin a frame.
      buffer.clear();
    } else if (start != buffer.begin()) {
      buffer.erase(buffer.begin(), start);
    } else if (buffer[length - 1] != kFrameEnd) {
      // A start byte may stand among a frame's value bytes: pass over this one only.
      buffer.erase(buffer.begin());
    } else {
      // The frame is left at the front; CutFrames copies it and then decides whether to erase it.
      return true;
    }
  }
  return false;
}

void CutFrames(std::vector<uint8_t>& buffer, size_t length,
               const std::function<FrameUse(const TCutFrame&)>& use) {
  // A longer length would overrun TCutFrame::Bytes, so nothing is cut and the buffer stays as it
  // is.
  if (length > TMeterFrame::MaxSize) return;
  while (SeekFrame(buffer, length)) {
    TCutFrame frame;
    std::memcpy(frame.Bytes.data(), buffer.data(), length);
    frame.ChecksumOk = MeterFrameChecksumOk(frame.Bytes.data(), length);
    // Kept leaves the buffer unchanged, so SeekFrame finds the same frame at once on the next
    // pass.
    if (use(frame) == FrameUse::Kept) continue;
    // The min keeps the erase inside the buffer should it hold fewer than length bytes by now.
    const size_t taken = std::min(length, buffer.size());
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(taken));
  }
}
