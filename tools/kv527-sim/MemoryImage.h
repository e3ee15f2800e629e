#pragma once
// The meter's data-logger memory as it is downloaded: a 256-byte header (set count at 9-10, last
// used address at 11-13, the recording interval at 14-15) followed by the data sets.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "CivilTime.h"
#include "MeterProtocol.h"

namespace kv527sim {

// The memory a meter of this kind holds: the header and room for 16,000 records.
constexpr uint32_t kMemoryCapacity = 64256;

// One recorded data set, as the meter writes it.
struct RecordedSet {
  CivilTime start;          // time of the first record
  int intervalMinutes = 0;  // 0-99, stored as BCD
  int intervalSeconds = 2;  // 0-99, stored as BCD
  bool fahrenheit = false;
  std::vector<std::array<uint8_t, 4>> records;
};

// A record: %RH and temperature in tenths, each with its sign in bit 7 of the high byte.
std::array<uint8_t, 4> EncodeRecord(double rh, double temperature);

uint16_t SetCount(const Bytes& image);
uint32_t LastAddress(const Bytes& image);
// Bytes a download transfers: the last address + 1, raised to a whole number of 64-byte blocks.
uint64_t DownloadSize(const Bytes& image);
// Byte `offset` of the memory; beyond what the image holds the memory reads as erased (0xFF).
uint8_t MemoryByte(const Bytes& image, uint64_t offset);

// A memory with the given sets one after another from offset 256 and the recording interval in the
// header. Nothing limits the size, so tests can build images beyond the meter's capacity.
Bytes BuildMemoryImage(const std::vector<RecordedSet>& sets, int intervalMinutes = 0,
                       int intervalSeconds = 2);
// The memory after an erase: no sets, the last used address at the header's end.
Bytes EmptyMemoryImage(int intervalMinutes = 0, int intervalSeconds = 2);
// A few data sets of plausible readings before `now` (°C and °F, several intervals).
Bytes DemoMemoryImage(uint32_t seed, const CivilTime& now);

// Reads a *.REC file (the memory image byte for byte). Fails, with a reason, for a file that
// cannot be read, one shorter than the header, or one larger than a 24-bit address space.
bool LoadRecFile(const std::string& path, Bytes& image, std::string& error);

}  // namespace kv527sim
