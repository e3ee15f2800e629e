// The chart-state archive described as data: every field of the root block and of the main block is
// one row of a table, and one walker drives both the writer and the reader from it. Rows live in the
// .def files next to this header (RootFields.def, MainBaseFields.def, MainVersionedFields.def); see
// FIELD() below for the columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kv527::chartstate {

// How one element travels in the archive.
enum class Enc : uint8_t {
  Int32,   // 32-bit little-endian integer
  Byte,    // a 1-byte setting travelling as a zero-extended int32; the reader keeps the low byte
  String,  // ArchiveString
  Float,   // 4 raw bytes (IEEE single), carried bit for bit
  Double,  // 8 raw bytes (IEEE double), carried bit for bit
  Rec18,   // fixed records of 18, 36 and 368 bytes, carried byte for byte
  Rec36,
  Rec368,
  UIntArray,  // the five array classes; their count forms differ by archive version
  DWordArray,
  FloatArray,
  DoubleArray,
  StringArray,
};

constexpr size_t recordSize(Enc e) {
  return e == Enc::Rec18 ? 18 : e == Enc::Rec36 ? 36 : e == Enc::Rec368 ? 368 : 0;
}
constexpr bool isArray(Enc e) { return e >= Enc::UIntArray; }

enum class Block : uint8_t { Root, Main };

// Special cases of single fields. Segment-wide reader behaviour (fallbacks, resets after a segment,
// older forms) lives in the segment hook tables instead (ReaderHooks.h).
enum FieldFlag : uint8_t {
  NONE = 0,
  DROP = 1,           // read and thrown away; the model keeps its value
  ZERO_ON_WRITE = 2,  // always written as 0, whatever the model holds
  CLAMP_0_300 = 4,    // after reading, a value below 0 or above 300 becomes 100
  RELEASE = 8,        // after reading, the bitmap whose handle is the `link` attribute (same index) is
                      // released: that handle becomes 0
};

// Loops: a run of consecutive rows with the same loop label is written index by index, all rows for
// the first index, then all rows for the next. The index is the axis, table or entry the row addresses.
struct LoopRange {
  uint8_t first, last;
};
enum LoopId : uint8_t {
  L0,
  L1,
  L2,
  L3,
  L4,
  L5,
  L6,
  L7,
  L8,
  L9,
  L10,
  L11,
  L12,
  L13,
  L14,
  L15,
  L16,
  L17,
  L18,
  L19,
  L20
};
inline constexpr LoopRange kLoops[] = {
    {0, 0},  {0, 5},  {0, 15}, {0, 5},  {0, 4},  {0, 5},   {1, 19}, {0, 5},  {0, 5},  {0, 19}, {6, 15},
    {6, 15}, {6, 15}, {6, 15}, {6, 15}, {0, 15}, {20, 59}, {0, 59}, {0, 15}, {0, 15}, {0, 59},
};

// Version gates: a main-block row is read when the archive's version (unsigned) is at least its gate.
// GATE_ALL rows are read from every archive, the untagged version 0 included; GATE_1 rows from every
// tagged one.
inline constexpr uint32_t GATE_ALL = 0;
inline constexpr uint32_t GATE_1 = 1;

struct FieldDesc {
  Block block;
  uint16_t number;  // field number within its block, in stream order
  uint8_t loop;     // LoopId, L0 for a single field
  Enc enc;
  std::string_view name;  // the attribute; rows with the same name share one attribute
  uint8_t index;          // the attribute's index a single field addresses (0 for plain attributes)
  uint32_t gate;          // main block only
  uint8_t flags;          // FieldFlag bits
  std::string_view link;  // attribute a flag refers to (RELEASE), empty otherwise

  constexpr bool inLoop() const { return loop != L0; }
  constexpr int firstIndex() const { return inLoop() ? kLoops[loop].first : index; }
  constexpr int lastIndex() const { return inLoop() ? kLoops[loop].last : index; }
};

namespace detail {
constexpr std::string_view linkName(std::string_view s) { return s == "_" ? std::string_view{} : s; }
}  // namespace detail

#define FIELD(num, loop, enc, name, index, gate, flags, link) \
  FieldDesc{                                                  \
      BLOCK, num, loop, Enc::enc, #name, index, gate, static_cast<uint8_t>(flags), detail::linkName(#link)},

#define BLOCK Block::Root
inline constexpr FieldDesc kRootFields[] = {
#include "RootFields.def"
};
#undef BLOCK
#define BLOCK Block::Main
inline constexpr FieldDesc kMainFields[] = {
#include "MainBaseFields.def"
#include "MainVersionedFields.def"
};
#undef BLOCK
#undef FIELD

inline constexpr size_t kRootFieldCount = sizeof(kRootFields) / sizeof(kRootFields[0]);
inline constexpr size_t kMainFieldCount = sizeof(kMainFields) / sizeof(kMainFields[0]);
inline constexpr size_t kRowCount = kRootFieldCount + kMainFieldCount;

// Rows of both blocks as one sequence: root rows first, then main rows.
constexpr const FieldDesc& row(size_t i) {
  return i < kRootFieldCount ? kRootFields[i] : kMainFields[i - kRootFieldCount];
}

// The key of an attribute is the position of the first row that names it. Used in constant
// expressions, so a misspelt name stops the build.
constexpr int attrKey(std::string_view name) {
  for (size_t i = 0; i < kRowCount; ++i)
    if (row(i).name == name) return static_cast<int>(i);
  throw "no field of the chart-state tables has this name";
}

// Row position of a field given by block and number, or -1.
constexpr int rowOf(Block block, int number) {
  for (size_t i = 0; i < kRowCount; ++i)
    if (row(i).block == block && row(i).number == number) return static_cast<int>(i);
  return -1;
}

}  // namespace kv527::chartstate
