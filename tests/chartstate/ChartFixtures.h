// Shared helpers of the chart-state tests: charts with a distinct value in every field, and where
// each element of an archive sits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Archive.h"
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

// An archive of an older version written by the format's rules: the header (none when untagged,
// version 0), the root block, then the main segments the version holds, each array with the count
// form of its class and version. Segments with an older form are not written.
std::vector<uint8_t> olderArchive(const ChartState& state, uint32_t version, bool tagged = true);

// Every element of the model, for comparing charts field by field.
struct ElementRef {
  const FieldDesc* field;
  int index;
  const Value* value;
};
std::vector<ElementRef> allElements(const ChartState& state);

}  // namespace kv527::chartstate::test
