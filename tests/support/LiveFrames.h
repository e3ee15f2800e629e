#pragma once
// Frames on the main port as tests build and read them: a live frame with its checksum, and the
// letters of the command frames the program wrote. Needs the link library (the frame layout).
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "FakeComPort.h"
#include "MeterFrames.h"

// A live frame as the meter sends it: 0x02, the status bytes, three big-endian values in tenths,
// the checksum and 0x03; with `shortForm` the 10-byte form, which has no checksum.
inline Bytes LiveFrameBytes(uint8_t status1, uint8_t status2, uint16_t rh, uint16_t temperature, uint16_t dew,
                            bool shortForm = false) {
  Bytes f{kFrameStart,
          status1,
          status2,
          static_cast<uint8_t>(rh >> 8),
          static_cast<uint8_t>(rh),
          static_cast<uint8_t>(temperature >> 8),
          static_cast<uint8_t>(temperature),
          static_cast<uint8_t>(dew >> 8),
          static_cast<uint8_t>(dew)};
  if (!shortForm) f.push_back(MeterFrameChecksum(f.data()));
  f.push_back(kFrameEnd);
  return f;
}

// The 11-byte form as the live views take it.
inline std::array<uint8_t, 11> LiveFrame(uint8_t status1, uint8_t status2, uint16_t rh, uint16_t temperature,
                                         uint16_t dew) {
  const Bytes bytes = LiveFrameBytes(status1, status2, rh, temperature, dew);
  std::array<uint8_t, 11> frame{};
  std::copy(bytes.begin(), bytes.end(), frame.begin());
  return frame;
}

// The command frames written to `device` since write number `from`, as their letters ("XKVaX");
// anything else shows as '?'.
inline std::string CommandLetters(const FakeDevice& device, size_t from = 0) {
  std::string letters;
  for (size_t i = from; i < device.Writes().size(); ++i) {
    const Bytes& w = device.Writes()[i];
    letters += w.size() == 10 && w[0] == kFrameStart && w[9] == kFrameEnd ? static_cast<char>(w[1]) : '?';
  }
  return letters;
}
