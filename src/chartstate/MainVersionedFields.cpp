// Model details of main block fields 217 to 850 that a table row cannot say: the values a new chart
// holds besides zeros and empties, and the segment hooks of these fields' gates (what older archives
// that lack a segment leave in the chart, the older form of the extra-axis data, and the resets that
// follow some segments in every archive).
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "AnsiCodePage.h"
#include "ArchiveCodec.h"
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

// ---- What an older archive that lacks a segment leaves in the chart ----

void fillInts(ChartState& s, int key, int first, int last, int32_t v) {
  for (int i = first; i <= last; ++i) s.at<int32_t>(key, i) = v;
}

// Table annotations: both colours 1 (the default colour) and text size 100.
void defaultTableLook(ChartState& s, int first, int last) {
  fillInts(s, KV527_ATTR(TABackColor), first, last, 1);
  fillInts(s, KV527_ATTR(TAForeColor), first, last, 1);
  fillInts(s, KV527_ATTR(TATextSize), first, last, 100);
}

void fallback3007(ChartState& s) {
  s.at<int32_t>(KV527_ATTR(BarBorderColor)) = -1;
  s.at<int32_t>(KV527_ATTR(HatchBackColor)) = -1;
}

// Property2942 follows from engine state read earlier in the block; NoCustomParms is set even when
// its field was read (versions 3000 to 3008).
void fallback3009(ChartState& s) {
  bool engineState =
      s.at<int32_t>(KV527_ATTR(EngineState58)) != 0 || s.at<int32_t>(KV527_ATTR(EngineState176)) != 0;
  for (int axis = 0; axis < 6; ++axis)
    engineState = engineState || s.at<int32_t>(KV527_ATTR(EngineState21), axis) != 0 ||
                  s.at<int32_t>(KV527_ATTR(EngineState28), axis) != 0;
  if (engineState) s.at<int32_t>(KV527_ATTR(Property2942)) = 1;
  s.at<int32_t>(KV527_ATTR(NoCustomParms)) = 1;
}

void fallback3017(ChartState& s) { s.at<int32_t>(KV527_ATTR(Delimiter)) = 124; }  // '|'
void fallback3018(ChartState& s) { defaultTableLook(s, 0, 0); }
void fallback3020(ChartState& s) { s.at<int32_t>(KV527_ATTR(LegendStyle)) = 0; }
void fallback3021(ChartState& s) { s.setMultiAxisSeparatorSize(100); }
void fallback3024(ChartState& s) { defaultTableLook(s, 1, 19); }
void fallback4003(ChartState& s) { s.at<int32_t>(KV527_ATTR(GraphAnnotTextDodge)) = 35; }
void fallback4006(ChartState& s) { s.at<int32_t>(KV527_ATTR(GraphAnnotBackColor)) = 1; }

void fallback6017(ChartState& s) {
  fillInts(s, KV527_ATTR(AxisBackColor), 0, 15, 1);
  fillInts(s, KV527_ATTR(AxisForeColor), 0, 15, 1);
  fillInts(s, KV527_ATTR(Property2164), 0, 15, 0);
  fillInts(s, KV527_ATTR(AxisBorderType), 0, 15, 0);
  s.at<std::vector<uint32_t>>(KV527_ATTR(SubsetsToShow)).clear();
  s.at<std::vector<uint32_t>>(KV527_ATTR(Property2159)).clear();
  s.at<int32_t>(KV527_ATTR(OneLegendPerLine)) = 0;
  defaultTableLook(s, 20, 59);
}

void fallback6034(ChartState& s) {
  s.at<int32_t>(KV527_ATTR(EmfType)) = 2;
  s.at<int32_t>(KV527_ATTR(EmfDC)) = 0;
}

void fallback6035(ChartState& s) {
  s.at<int32_t>(KV527_ATTR(EmfBitmapGradients)) = 1;
  s.at<int32_t>(KV527_ATTR(TextRenderingHint)) = 5;
  s.at<int32_t>(KV527_ATTR(EngineState732)) = 0;
}

void fallback7000(ChartState& s) { s.at<int32_t>(KV527_ATTR(AllowTextExport)) = 1; }

void fallback7001(ChartState& s) {
  s.at<int32_t>(KV527_ATTR(SequentialDataX)) = 0;
  s.at<int32_t>(KV527_ATTR(SequentialDataY)) = 0;
  s.FilterOn = 0;
  s.at<int32_t>(KV527_ATTR(Filter2D)) = 4;
  s.at<int32_t>(KV527_ATTR(Property2054)) = 150;
  s.setFloat(KV527_ATTR(Property2043), 0, 3.0f);
  s.setFloat(KV527_ATTR(Property2044), 0, 2.0f);
  s.setFloat(KV527_ATTR(Property2045), 0, 2.0f);
  s.setFloat(KV527_ATTR(Property2046), 0, 3.0f);
  s.setFloat(KV527_ATTR(Property2047), 0, 2.0f);
}

void fallback7003(ChartState& s) { s.CustomGridNumbersZoomAxisX = 0; }

void fallback7011(ChartState& s) {
  s.at<int32_t>(KV527_ATTR(Property3462)) = 0;
  s.at<int32_t>(KV527_ATTR(Property3461)) = 0;
}

void fallback7012(ChartState& s) { s.at<std::vector<float>>(KV527_ATTR(Property1925)).clear(); }

void fallback7014(ChartState& s) {
  s.at<std::u16string>(KV527_ATTR(Property1935)).clear();
  s.at<std::u16string>(KV527_ATTR(Property1936)).clear();
}

// ---- The extra-axis data as archives of versions 3012 to 5999 hold it ----

// An old extra-axis record (120 bytes): int32, two floats, a 64-byte 8-bit title, two floats, a
// 16-byte 8-bit text, five int32. Each part has its place in the 368-byte record.
constexpr size_t kOldRecordSize = 120, kOldWordsSize = 32;
constexpr size_t kOldTitleAt = 12, kOldTitleBytes = 64, kOldTextAt = 84, kOldTextBytes = 16;
constexpr size_t kTextAt = 280, kTextUnits = 34;

// An 8-bit text, up to its NUL or the end of its field, into a UTF-16 field with its NUL. Only the
// units written change; a text too long for the field is cut so that its NUL still fits.
void putOldText(Record& r, size_t at, size_t units, const uint8_t* old, size_t oldBytes) {
  const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(old, 0, oldBytes));
  std::u16string text = ansiToUtf16(old, nul ? static_cast<size_t>(nul - old) : oldBytes);
  if (text.size() > units - 1) text.resize(units - 1);
  text.push_back(u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    r[at + 2 * i] = static_cast<uint8_t>(text[i]);
    r[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
}

void convertOldExtraAxisRecord(const uint8_t* old, Record& r) {
  r.resize(recordSize(Enc::Rec368), 0);
  std::memcpy(&r[0], old, 12);        // the int32 and the first two floats
  std::memcpy(&r[272], old + 76, 8);  // the two floats after the title
  std::memcpy(&r[kWordsAt], old + 100, 20);
  putOldText(r, kTitleAt, kTitleUnits, old + kOldTitleAt, kOldTitleBytes);
  putOldText(r, kTextAt, kTextUnits, old + kOldTextAt, kOldTextBytes);
}

// Eight old words become nine: word 6 is new (0), old words 6 and 7 move to 7 and 8.
void convertOldWords(const uint8_t* old, Record& r) {
  r.assign(recordSize(Enc::Rec36), 0);
  std::memcpy(&r[0], old, 24);
  std::memcpy(&r[28], old + 24, 8);
}

// All ten extra-axis records are read before any is converted, so a cut among them changes none.
void readOlderExtraAxisForm(ArchiveReader& in, ChartState& s) {
  const int entries = ChartState::extent(KV527_ATTR(Property3693));
  std::vector<uint8_t> old(static_cast<size_t>(entries) * 2 * kOldRecordSize);
  in.raw(old.data(), old.size());
  for (int entry = 0; entry < entries; ++entry) {
    const uint8_t* pair = old.data() + static_cast<size_t>(entry) * 2 * kOldRecordSize;
    convertOldExtraAxisRecord(pair, s.at<Record>(KV527_ATTR(Property3693), entry));
    convertOldExtraAxisRecord(pair + kOldRecordSize, s.at<Record>(KV527_ATTR(Property3694), entry));
  }
  uint8_t words[kOldWordsSize];
  in.raw(words, sizeof words);
  convertOldWords(words, s.at<Record>(KV527_ATTR(Property3127)));
  in.raw(words, sizeof words);
  convertOldWords(words, s.at<Record>(KV527_ATTR(Property3128)));
  s.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)) = in.i32();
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
      {3007, fallback3007, nullptr},
      {3009, fallback3009, nullptr},
      {3017, fallback3017, nullptr},
      {3018, fallback3018, nullptr},
      {3020, fallback3020, resetProperty3328And3329},
      {3021, fallback3021, nullptr},
      {3024, fallback3024, resetCustomGridNumbers},
      {4003, fallback4003, nullptr},
      {4006, fallback4006, nullptr},
      {6000, nullptr, nullptr, 3012, readOlderExtraAxisForm},
      {6017, fallback6017, nullptr},
      {6023, nullptr, resetFirstSixAxes3699And3700},
      {6034, fallback6034, nullptr},
      {6035, fallback6035, nullptr},
      {7000, fallback7000, nullptr},
      {7001, fallback7001, nullptr},
      {7003, fallback7003, nullptr},
      {7011, fallback7011, nullptr},
      {7012, fallback7012, nullptr},
      {7014, fallback7014, nullptr},
  };
  return hooks;
}

}  // namespace kv527::chartstate
