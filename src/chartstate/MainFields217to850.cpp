// Model details of main block fields 217 to 850 that a table row cannot say: the values a new chart
// holds besides zeros and empties, and the segment hooks of these fields' gates.
#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "ChartState.h"
#include "ReaderHooks.h"

namespace kv527::chartstate {

namespace {

void putU32(Record& r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void putFloat(Record& r, size_t at, float v) { putU32(r, at, bitsOfFloat(v)); }

// ExtraAxisRecord: int32, two floats, a 130-unit title, two floats, a 34-unit text, five int32.
constexpr size_t kTitleAt = 12, kTitleUnits = 130, kWordsAt = 348;  // the text at 280 starts empty

// A text in a fixed field of UTF-16 code units: the first `units` of it, NUL-filled after.
void putUnits(Record& r, size_t at, size_t units, const std::u16string& text) {
  for (size_t i = 0; i < units; ++i) {
    const char16_t c = i < text.size() ? text[i] : u'\0';
    r[at + 2 * i] = static_cast<uint8_t>(c);
    r[at + 2 * i + 1] = static_cast<uint8_t>(c >> 8);
  }
}

Record newExtraAxisRecord(const std::u16string& title) {
  Record r(recordSize(Enc::Rec368), 0);
  putU32(r, 0, 120);
  putFloat(r, 4, 1.0f);
  putFloat(r, 8, 100.0f);
  putUnits(r, kTitleAt, kTitleUnits, title);
  putFloat(r, 272, 0.0f);
  putFloat(r, 276, 0.0f);
  const uint32_t words[5] = {5, 0, 0, 0, 1};
  for (size_t i = 0; i < 5; ++i) putU32(r, kWordsAt + 4 * i, words[i]);
  return r;
}

Record nineInts(std::initializer_list<uint32_t> words) {
  Record r(recordSize(Enc::Rec36), 0);
  size_t at = 0;
  for (uint32_t w : words) {
    putU32(r, at, w);
    at += 4;
  }
  return r;
}

constexpr size_t kScaleSymbolUnits = 9;

// The reader's actions at fixed places of the stream, taken whatever the archive's version.
void resetProperty3328And3329(ChartState& s) {
  s.Property3329 = -1;
  s.Property3328 = -1;
}

void resetCustomGridNumbers(ChartState& s) {
  std::fill(std::begin(s.CustomGridNumbersY), std::end(s.CustomGridNumbersY), 0);
  std::fill(std::begin(s.CustomGridNumbersRY), std::end(s.CustomGridNumbersRY), 0);
  s.CustomGridNumbersX = 0;
  s.CustomGridNumbersTX = 0;
}

void resetFirstSixAxes3699And3700(ChartState& s) {
  std::fill(s.Property3699, s.Property3699 + 6, 0);
  std::fill(s.Property3700, s.Property3700 + 6, 0);
}

}  // namespace

void ChartState::initDefaults217to850() {
  for (int entry = 0; entry < extent(KV527_ATTR(Property3693)); ++entry) {
    at<Record>(KV527_ATTR(Property3693), entry) = newExtraAxisRecord(u"Extra X Axis");
    at<Record>(KV527_ATTR(Property3694), entry) = newExtraAxisRecord(u"Extra Top X Axis");
  }
  at<Record>(KV527_ATTR(Property3127)) = nineInts({4, 1, 0, 2, 0, 0, 0, 0, 0});
  at<Record>(KV527_ATTR(Property3128)) = nineInts({10, 5, 0, 2, 0, 0, 0, 0, 0});
}

std::u16string ChartState::ScaleSymbols() const {
  const Record& r = at<Record>(KV527_ATTR(ScaleSymbols));
  std::u16string text;
  for (size_t i = 0; i < kScaleSymbolUnits; ++i) {
    const char16_t c = static_cast<char16_t>(r[2 * i] | r[2 * i + 1] << 8);
    if (c == u'\0') break;
    text.push_back(c);
  }
  return text;
}

void ChartState::setScaleSymbols(const std::u16string& text) {
  putUnits(at<Record>(KV527_ATTR(ScaleSymbols)), 0, kScaleSymbolUnits, text);
}

const std::vector<SegmentHook>& segmentHooks217to850() {
  static const std::vector<SegmentHook> hooks = {
      {3020, nullptr, resetProperty3328And3329},
      {3024, nullptr, resetCustomGridNumbers},
      {6023, nullptr, resetFirstSixAxes3699And3700},
  };
  return hooks;
}

}  // namespace kv527::chartstate
