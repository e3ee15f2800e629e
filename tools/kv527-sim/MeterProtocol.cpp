/*
 * Builds the meter's live frames and samples, converts values to and from packed BCD, names
 * command frames and cuts them out of the received byte stream. CommandSplitter::Feed keeps a
 * partial frame between calls, and CommandName gives each whole frame the name used for logging
 * and for choosing faults.
 */
#include "MeterProtocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv527sim {

uint8_t Checksum8(const uint8_t* data, size_t length) {
  unsigned sum = 0;
  // Only the low byte of the sum is kept, so bytes 0x80 and 0x90 give 0x10.
  for (size_t i = 0; i < length; ++i) sum += data[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

Bytes BuildLiveFrame(const LiveSample& s, uint8_t protocolVersion) {
  // Each value goes out high byte first: 523 (52.3 %RH) becomes 0x02, 0x0B.
  Bytes f = {kStx,
             s.status1,
             s.status2,
             static_cast<uint8_t>(s.value1 >> 8),
             static_cast<uint8_t>(s.value1 & 0xFF),
             static_cast<uint8_t>(s.value2 >> 8),
             static_cast<uint8_t>(s.value2 & 0xFF),
             static_cast<uint8_t>(s.value3 >> 8),
             static_cast<uint8_t>(s.value3 & 0xFF)};
  // The checksum covers the eight bytes after STX and not STX itself; version 100 leaves it out,
  // which makes a 10-byte frame.
  if (protocolVersion != 100) f.push_back(Checksum8(f.data() + 1, 8));
  f.push_back(kEtx);
  return f;
}

LiveSample SampleOf(double rh, double temperature, double dewPoint, uint8_t s1, uint8_t s2) {
  auto tenths = [](double v) {
    // Magnitude in tenths, rounded and capped at 65535: -3.26 becomes 33.
    return static_cast<uint16_t>(std::min(std::round(std::fabs(v) * 10.0), 65535.0));
  };
  LiveSample s;
  s.status1 = s1;
  s.value1 = tenths(rh);
  s.value2 = tenths(temperature);
  s.value3 = tenths(dewPoint);
  // Sign bits passed in s2 are cleared and set again from the values, so a reading that rounds to
  // 0 tenths, such as -0.04, is not flagged negative.
  s.status2 = static_cast<uint8_t>((s2 & ~(status2::kTemperatureNegative | status2::kDewPointNegative)) |
                                   (temperature < 0 && s.value2 ? status2::kTemperatureNegative : 0) |
                                   (dewPoint < 0 && s.value3 ? status2::kDewPointNegative : 0));
  return s;
}

uint8_t ToBcd(int value) {
  // Negative values become 0 and only the last two digits are kept: 123 packs as 0x23.
  if (value < 0) value = 0;
  value %= 100;
  return static_cast<uint8_t>((value / 10) * 16 + value % 10);
}

// Nibbles are not checked: 0x1A gives 1*10 + 10 = 20.
int FromBcd(uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }

bool IsBcd(uint8_t byte) { return (byte >> 4) <= 9 && (byte & 0x0F) <= 9; }

static bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string CommandName(const uint8_t* frame) {
  static const char* const kCommands[] = {"K",    "V",     "a",  "X",  "E",  "H",  "T",   "C",
                                          "M",    "N",     "c",  "P",  "y",  "n",  "rtc", "int",
                                          "boot", "erase", "ti", "Pi", "Qi", "wE", "rE"};
  std::string name;
  for (int i = 1; i <= 8 && IsLetter(frame[i]); ++i) name.push_back(static_cast<char>(frame[i]));
  std::string known;
  for (const char* command : kCommands) {
    const std::string c = command;
    // Only a longer match replaces the one kept, so the longest known prefix wins: the letters
    // "Pi" match both "P" and "Pi", and "Pi" is chosen.
    if (c.size() > known.size() && name.compare(0, c.size(), c) == 0) known = c;
  }
  return known.empty() ? name : known;
}

std::vector<std::array<uint8_t, kCommandFrameLength>> CommandSplitter::Feed(const uint8_t* data,
                                                                            size_t length) {
  pending_.insert(pending_.end(), data, data + length);
  std::vector<std::array<uint8_t, kCommandFrameLength>> frames;
  size_t pos = 0;
  while (pending_.size() - pos >= static_cast<size_t>(kCommandFrameLength)) {
    // On a mismatch the scan moves on by one byte, so a stray byte before STX costs only that
    // byte.
    if (pending_[pos] != kStx || pending_[pos + kCommandFrameLength - 1] != kEtx) {
      ++pos;
      continue;
    }
    std::array<uint8_t, kCommandFrameLength> frame;
    std::copy(pending_.begin() + pos, pending_.begin() + pos + kCommandFrameLength, frame.begin());
    frames.push_back(frame);
    pos += kCommandFrameLength;
  }
  // A tail that cannot start a frame is dropped at once rather than kept.
  while (pos < pending_.size() && pending_[pos] != kStx) ++pos;
  // What remains is empty or starts with STX and is shorter than a frame; it waits for the next
  // Feed.
  pending_.erase(pending_.begin(), pending_.begin() + pos);
  return frames;
}

std::string HexString(const uint8_t* data, size_t length) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
    out += buf;
  }
  return out;
}

}  // namespace kv527sim
