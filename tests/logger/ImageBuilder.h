#pragma once
// Memory images for the logger's tests: a 256-byte header and data sets laid out as the meter
// writes them, with every field a test may want to bend.
#include <array>
#include <cstdint>
#include <vector>

using Image = std::vector<uint8_t>;

struct SetSpec {
  uint8_t tag = 0xA5;
  uint8_t flags = 0x00;
  std::array<uint8_t, 6> start{0x24, 0x03, 0x15, 0x10, 0x30, 0x00};  // BCD yy mm dd hh nn ss
  uint8_t intervalMinutes = 0x00, intervalSeconds = 0x05;
  std::vector<std::array<uint8_t, 4>> records;
};

inline std::array<uint8_t, 4> Record(uint16_t rhRaw, uint16_t tRaw) {
  return {static_cast<uint8_t>(rhRaw >> 8), static_cast<uint8_t>(rhRaw), static_cast<uint8_t>(tRaw >> 8),
          static_cast<uint8_t>(tRaw)};
}

// Tenths with the sign in bit 15, as a record holds them.
inline uint16_t Tenths(double value) {
  const int t = static_cast<int>(value < 0 ? -value * 10 + 0.5 : value * 10 + 0.5);
  return static_cast<uint16_t>(t | (value < 0 ? 0x8000 : 0));
}

inline void PutLastAddress(Image& image, uint32_t last) {
  image[11] = static_cast<uint8_t>(last >> 16);
  image[12] = static_cast<uint8_t>(last >> 8);
  image[13] = static_cast<uint8_t>(last);
}

// The header says how many sets there are and where the last of them ends (unless told
// otherwise); the image is padded with 0xFF to whole 64-byte blocks, as a download delivers it.
inline Image BuildImage(const std::vector<SetSpec>& sets, int setCount = -1, bool pad = true) {
  Image image(256, 0x00);
  for (const SetSpec& s : sets) {
    image.push_back(s.tag);
    image.push_back(0x00);
    image.push_back(s.flags);
    image.insert(image.end(), s.start.begin(), s.start.end());
    image.push_back(s.intervalMinutes);
    image.push_back(s.intervalSeconds);
    image.push_back(0x00);
    const auto n = static_cast<uint16_t>(s.records.size());
    image.push_back(static_cast<uint8_t>(n >> 8));
    image.push_back(static_cast<uint8_t>(n));
    for (const auto& r : s.records) image.insert(image.end(), r.begin(), r.end());
    image.push_back(0x00);
    image.push_back(0x00);
  }
  const auto count = static_cast<uint16_t>(setCount >= 0 ? setCount : static_cast<int>(sets.size()));
  image[9] = static_cast<uint8_t>(count >> 8);
  image[10] = static_cast<uint8_t>(count);
  PutLastAddress(image, static_cast<uint32_t>(image.size() - 1));
  if (pad)
    while (image.size() % 64 != 0) image.push_back(0xFF);
  return image;
}
