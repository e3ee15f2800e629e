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

}  // namespace kv527::chartstate::test
