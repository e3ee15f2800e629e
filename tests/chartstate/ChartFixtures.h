// Shared helpers of the chart-state tests: charts with a distinct value in every field, and where
// each element of an archive sits.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Archive.h"
#include "ArchiveCodec.h"
#include "ChartState.h"

namespace kv527::chartstate::test {

// A chart whose every element differs from a fresh chart's and from varied charts of other seeds:
// texts with non-ASCII characters and a lone surrogate, NaN bit patterns in floats and doubles,
// arrays of different lengths, full records.
ChartState variedChart(uint32_t seed);

struct ElementSpan {
  size_t offset, end;
  const FieldDesc* field;
  int index;
};
// Every element of an archive, in stream order, as a full load finds it.
std::vector<ElementSpan> elementSpans(const std::vector<uint8_t>& archive);

std::u16string u16(const char* ascii);

// Bytes as an archive holds them.
using Bytes = std::vector<uint8_t>;
inline Bytes le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
inline Bytes leFloat(float f) { return le32(bitsOfFloat(f)); }
inline Bytes leDouble(double d) {
  Bytes b(8);
  std::memcpy(b.data(), &d, 8);
  return b;
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// n bytes from `at`; empty when the archive is shorter.
inline Bytes slice(const Bytes& b, size_t at, size_t n) {
  if (at + n > b.size()) return {};
  return Bytes(b.begin() + at, b.begin() + at + n);
}
// Code units as they sit in a record, NUL-filled to `count`.
inline Bytes units(const std::u16string& s, size_t count) {
  Bytes b;
  for (size_t i = 0; i < count; ++i) {
    const char16_t c = i < s.size() ? s[i] : 0;
    b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  }
  return b;
}

// One extra-axis record as archives of versions 3012 to 5999 hold it (120 bytes): an int32, two
// floats, a 64-byte 8-bit title, two floats, a 16-byte 8-bit text, five int32. A text is cut or
// NUL-padded to its field, so one of the field's size has no NUL.
struct OldExtraAxisRecord {
  int32_t first = 0;
  float f4 = 0, f8 = 0;
  std::string title;
  float f76 = 0, f80 = 0;
  std::string text;
  int32_t words[5] = {};
  std::vector<uint8_t> bytes() const;
};

// The older form of the extra-axis data, in stream order: for entries 0 to 4 the record of the first
// table, then that of the second; then the eight words of each of the two nine-word records.
struct OldExtraAxisForm {
  OldExtraAxisRecord records[10];
  uint32_t words3127[8] = {}, words3128[8] = {};
  std::vector<uint8_t> bytes() const;  // 10 × 120 + 2 × 32 bytes
};
// An older form with distinct values and NUL-terminated texts.
OldExtraAxisForm variedOldExtraAxisForm(uint32_t seed);

// One element in the form an archive of `version` holds it: arrays with the count form of their
// class and version, everything else as written now.
void writeOlderElement(ArchiveWriter& w, Enc e, const Value& v, uint32_t version);

// An archive of an older version written by the format's rules: the header (none when untagged,
// version 0), the root block, then the main segments the version holds, each array with the count
// form of its class and version. Versions 3012 to 5999 hold the extra-axis data in its older form
// (`old`, or a varied one when null), followed by DateTimeShowSeconds.
std::vector<uint8_t> olderArchive(const ChartState& state, uint32_t version, bool tagged = true,
                                  const OldExtraAxisForm* old = nullptr);

// Every element of the model, for comparing charts field by field.
struct ElementRef {
  const FieldDesc* field;
  int index;
  const Value* value;
};
std::vector<ElementRef> allElements(const ChartState& state);

}  // namespace kv527::chartstate::test
