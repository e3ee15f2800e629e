// The element encodings of the chart-state archive: writing always produces the current forms;
// reading accepts every form of every archive version and checks each length and count against the
// bytes left before it allocates anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ChartState.h"

namespace kv527::chartstate {

inline constexpr uint32_t kCurrentArchiveVersion = 7015;
inline constexpr uint8_t kArchiveTagCurrent[16] = {0xb0, 0x8c, 0x6d, 0xea, 0x0e, 0x95, 0xd2, 0x11,
                                                   0xa0, 0x44, 0x00, 0xa0, 0xcc, 0x23, 0x20, 0xf5};
inline constexpr uint8_t kArchiveTagEmpty[16] = {0xb0, 0x8c, 0x6d, 0xea, 0x0e, 0x95, 0xd2, 0x11,
                                                 0xa0, 0x44, 0x00, 0xa0, 0xcc, 0x23, 0x20, 0xf4};

// A stream that ends early or holds an impossible length or count.
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes elements in their current forms. Made without arguments it appends to `bytes`; given a
// buffer it writes there, and given none it only counts, so an archive can be sized before the
// memory for it is taken once.
class ArchiveWriter {
 public:
  ArchiveWriter() = default;
  // Writes into `out` (capacity bytes), or with a null `out` counts the bytes alone. Writing past
  // the capacity throws std::logic_error rather than touch memory beyond it.
  ArchiveWriter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity), sized_(true) {}

  std::vector<uint8_t> bytes;
  // The bytes written (or counted) so far.
  size_t size() const { return sized_ ? pos_ : bytes.size(); }

  void u8(uint8_t v) { put(&v, 1); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v);
  void raw(const void* p, size_t n);
  void string(std::u16string_view s);
  void uintArray(const std::vector<uint32_t>& a);  // NCUIntArray and NCDWordArray
  void floatArray(const std::vector<float>& a);
  void doubleArray(const std::vector<double>& a);
  void stringArray(const StringArray& a);
  void element(Enc e, const Value& v);

 private:
  // The low `n` bytes of v, lowest first: every number in the archive is little-endian.
  void littleEndian(uint64_t v, int n);
  // Where every byte goes.
  void put(const uint8_t* p, size_t n);

  uint8_t* out_ = nullptr;
  size_t capacity_ = 0;
  size_t pos_ = 0;
  bool sized_ = false;
};

class ArchiveReader {
 public:
  ArchiveReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint32_t version = 0;  // the reading context's ArchiveVersion, compared unsigned

  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  void seek(size_t pos) { pos_ = pos; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64();
  void raw(void* out, size_t n);
  std::u16string string();
  // An element count in the form the array class and the version select; fails when count ×
  // minimum element size exceeds the bytes left.
  size_t arrayCount(Enc arrayClass, size_t minElementBytes);
  void uintArray(Enc arrayClass, std::vector<uint32_t>& out);
  void floatArray(std::vector<float>& out);
  void doubleArray(std::vector<double>& out);
  void stringArray(StringArray& out);
  // Reads one element of the given encoding into v (which must hold that encoding's type).
  void element(Enc e, Value& v);

 private:
  // A string's form and length, read up to its characters, which are checked to be there.
  struct StringHeader {
    bool wide = false;
    uint64_t length = 0;
  };
  StringHeader stringHeader();
  // Takes the characters the header announced.
  void stringChars(const StringHeader& h, char16_t* out);
  void need(uint64_t n) const;
  uint64_t littleEndian(int n);

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace kv527::chartstate
