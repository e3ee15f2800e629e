#pragma once
// The meter's data-logger memory as the program receives it: a 256-byte header, then the data sets
// one after the other, each a 14-byte set header, its 4-byte records and two trailing bytes. These
// functions only read bytes; they never reach past the image they are given, whatever its header
// claims (collection files come from anywhere).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DateTime.h"

constexpr int kImageHeaderSize = 256;
constexpr int kMinSetCount = 1;
constexpr int kMaxSetCount = 4000;
constexpr int kSetHeaderSize = 14;
constexpr int kRecordSize = 4;
constexpr uint8_t kSetTag = 0xA5;
constexpr uint8_t kFahrenheitFlag = 0x08;

// The number of bytes the meter's memory holds: the last used address (header bytes 11-13, high
// byte first) plus one, raised to whole 64-byte blocks. Needs at least 14 header bytes.
int ExpectedImageSize(const uint8_t* header);

// The per-set arrays of one decoded image, in the order the sets lie in it.
struct DecodedSets {
  std::vector<TDateTime> StartTime;
  std::vector<int> Interval;  // seconds between two records
  std::vector<int> RecordCount;
  std::vector<char> Unit;  // 'C' or 'F'
  std::vector<int> StartOffset;
  std::vector<int> EndOffset;  // the set's last byte
};

enum class ImageVerdict {
  Decoded,
  SetCountOutOfRange,  // not a memory image worth a word: the caller says nothing
  SetDoesNotFit,       // a set without its tag, beyond the header's limit, or cut off by the image's end
};

// Decodes every set's header. `now` stands in for a start time that is no real date or time.
ImageVerdict DecodeImageSets(const uint8_t* image, size_t size, TDateTime now, DecodedSets& sets);

// A byte of the meter's clock or interval: high nibble times ten plus low nibble, as the meter
// writes it (nibbles above 9 are taken at face value).
inline int FromBcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
