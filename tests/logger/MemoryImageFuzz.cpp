// Feeds arbitrary bytes to the memory-image decoder and decodes every set it accepts down to its
// records, checking what must hold whatever a collection file holds: accepted sets lie inside the
// image one after the other, no set yields more records than it claims, and every extreme that
// counted lies within its quantity's valid range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "DataSetRecords.h"
#include "MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedSets sets;
  if (DecodeImageSets(data, size, 45000.5, sets) != ImageVerdict::Decoded) {
    if (!sets.RecordCount.empty()) std::abort();
    return 0;
  }
  const size_t n = sets.RecordCount.size();
  if (n < kMinSetCount || n > kMaxSetCount) std::abort();
  for (size_t i = 0; i < n; ++i) {
    const int start = sets.StartOffset[i];
    const int end = sets.EndOffset[i];
    if (start != (i == 0 ? kImageHeaderSize : sets.EndOffset[i - 1] + 1)) std::abort();
    if (end != start + 4 * sets.RecordCount[i] + 15 || static_cast<size_t>(end) >= size) std::abort();
    if (data[start] != kSetTag) std::abort();
    const DecodedDataSet set =
        DecodeDataSet(data, size, static_cast<size_t>(start) + kSetHeaderSize, sets.RecordCount[i],
                      sets.StartTime[i], sets.Interval[i], sets.Unit[i]);
    if (set.Records.size() != static_cast<size_t>(sets.RecordCount[i])) std::abort();
    const DataSetExtremes& e = set.Extremes;
    if (e.RHMax.Counted && (!RHInRange(e.RHMax.Value) || e.RHMin.Value > e.RHMax.Value)) std::abort();
    if (e.TemperatureMax.Counted &&
        (!TemperatureInRange(e.TemperatureMax.Value) || e.TemperatureMin.Value > e.TemperatureMax.Value))
      std::abort();
    if (!set.Records.empty()) {
      const DataSetRecord& r = set.Records.back();
      if (ReadingText(r.RH, r.RHValid).isEmpty() || ExtremeText(e.DewPointMin).isEmpty()) std::abort();
    }
  }
  return 0;
}
