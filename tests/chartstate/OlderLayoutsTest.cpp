// Archives of older versions, written in the tests by the format's rules: the fields each version
// holds, the values the reader gives the fields an older archive lacks, the resets it makes in every
// archive, the older form of the extra-axis data, and older archives cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

#include "Archive.h"
#include "ArchiveCodec.h"
#include "ChartFixtures.h"
#include "ChartLayout.h"

using namespace kv527::chartstate;
using namespace kv527::chartstate::test;

namespace {

// What the reader sets when an archive lacks a segment, as the format gives it: the attribute, the
// indexes and the value. FilterOn, CustomGridNumbersZoomAxisX and the condition on Property2942 are
// in applyFallbacks below.
struct Fallback {
  uint32_t gate;
  int key;
  int first, last;
  Value value;
};

const std::vector<Fallback>& fallbacks() {
  const Value none = std::vector<uint32_t>{};
  static const std::vector<Fallback> table = {
      {3007, KV527_ATTR(BarBorderColor), 0, 0, int32_t{-1}},
      {3007, KV527_ATTR(HatchBackColor), 0, 0, int32_t{-1}},
      {3009, KV527_ATTR(NoCustomParms), 0, 0, int32_t{1}},
      {3017, KV527_ATTR(Delimiter), 0, 0, int32_t{124}},
      {3018, KV527_ATTR(TABackColor), 0, 0, int32_t{1}},
      {3018, KV527_ATTR(TAForeColor), 0, 0, int32_t{1}},
      {3018, KV527_ATTR(TATextSize), 0, 0, int32_t{100}},
      {3020, KV527_ATTR(LegendStyle), 0, 0, int32_t{0}},
      {3021, KV527_ATTR(MultiAxisSeparatorSize), 0, 0, int32_t{100}},
      {3024, KV527_ATTR(TABackColor), 1, 19, int32_t{1}},
      {3024, KV527_ATTR(TAForeColor), 1, 19, int32_t{1}},
      {3024, KV527_ATTR(TATextSize), 1, 19, int32_t{100}},
      {4003, KV527_ATTR(GraphAnnotTextDodge), 0, 0, int32_t{35}},
      {4006, KV527_ATTR(GraphAnnotBackColor), 0, 0, int32_t{1}},
      {6017, KV527_ATTR(AxisBackColor), 0, 15, int32_t{1}},
      {6017, KV527_ATTR(AxisForeColor), 0, 15, int32_t{1}},
      {6017, KV527_ATTR(Property2164), 0, 15, int32_t{0}},
      {6017, KV527_ATTR(AxisBorderType), 0, 15, int32_t{0}},
      {6017, KV527_ATTR(SubsetsToShow), 0, 0, none},
      {6017, KV527_ATTR(Property2159), 0, 0, none},
      {6017, KV527_ATTR(OneLegendPerLine), 0, 0, int32_t{0}},
      {6017, KV527_ATTR(TABackColor), 20, 59, int32_t{1}},
      {6017, KV527_ATTR(TAForeColor), 20, 59, int32_t{1}},
      {6017, KV527_ATTR(TATextSize), 20, 59, int32_t{100}},
      {6034, KV527_ATTR(EmfType), 0, 0, int32_t{2}},
      {6034, KV527_ATTR(EmfDC), 0, 0, int32_t{0}},
      {6035, KV527_ATTR(EmfBitmapGradients), 0, 0, int32_t{1}},
      {6035, KV527_ATTR(TextRenderingHint), 0, 0, int32_t{5}},
      {6035, KV527_ATTR(EngineState732), 0, 0, int32_t{0}},
      {7000, KV527_ATTR(AllowTextExport), 0, 0, int32_t{1}},
      {7001, KV527_ATTR(SequentialDataX), 0, 0, int32_t{0}},
      {7001, KV527_ATTR(SequentialDataY), 0, 0, int32_t{0}},
      {7001, KV527_ATTR(Filter2D), 0, 0, int32_t{4}},
      {7001, KV527_ATTR(Property2054), 0, 0, int32_t{150}},
      {7001, KV527_ATTR(Property2043), 0, 0, bitsOfFloat(3.0f)},
      {7001, KV527_ATTR(Property2044), 0, 0, bitsOfFloat(2.0f)},
      {7001, KV527_ATTR(Property2045), 0, 0, bitsOfFloat(2.0f)},
      {7001, KV527_ATTR(Property2046), 0, 0, bitsOfFloat(3.0f)},
      {7001, KV527_ATTR(Property2047), 0, 0, bitsOfFloat(2.0f)},
      {7011, KV527_ATTR(Property3462), 0, 0, int32_t{0}},
      {7011, KV527_ATTR(Property3461), 0, 0, int32_t{0}},
      {7012, KV527_ATTR(Property1925), 0, 0, std::vector<float>{}},
      {7014, KV527_ATTR(Property1935), 0, 0, std::u16string{}},
      {7014, KV527_ATTR(Property1936), 0, 0, std::u16string{}},
  };
  return table;
}

void applyFallbacks(uint32_t gate, ChartState& c) {
  if (gate == 3009) {  // before NoCustomParms := 1, which the table holds
    bool engine = c.at<int32_t>(KV527_ATTR(EngineState58)) || c.at<int32_t>(KV527_ATTR(EngineState176));
    for (int axis = 0; axis < 6; ++axis)
      engine = engine || c.at<int32_t>(KV527_ATTR(EngineState21), axis) ||
               c.at<int32_t>(KV527_ATTR(EngineState28), axis);
    if (engine) c.at<int32_t>(KV527_ATTR(Property2942)) = 1;
  }
  if (gate == 7001) c.FilterOn = 0;
  if (gate == 7003) c.CustomGridNumbersZoomAxisX = 0;
  for (const Fallback& f : fallbacks())
    if (f.gate == gate)
      for (int i = f.first; i <= f.last; ++i) c.slot(f.key, i) = f.value;
}

// The resets that follow some segments in every archive that gets that far.
void applyResets(uint32_t gate, ChartState& c) {
  if (gate == GATE_1) {
    c.setArrowCursor(1);
    c.setZoomCursor(0);
    c.setNoDropCursor(0);
    c.setHandCursor(0);
  }
  if (gate == 3020) c.Property3329 = c.Property3328 = -1;
  if (gate == 3024) {
    c.CustomGridNumbersX = c.CustomGridNumbersTX = 0;
    for (int axis = 0; axis < 16; ++axis) c.CustomGridNumbersY[axis] = c.CustomGridNumbersRY[axis] = 0;
  }
  if (gate == 6023)
    for (int axis = 0; axis < 6; ++axis) c.Property3699[axis] = c.Property3700[axis] = 0;
}

bool holdsOlderForm(uint32_t version) { return version >= 3012 && version < 6000; }

bool isOldFormRecord(int key) {
  return key == KV527_ATTR(Property3693) || key == KV527_ATTR(Property3694) ||
         key == KV527_ATTR(Property3127) || key == KV527_ATTR(Property3128);
}

// What a chart that held `before` holds after reading the first `cut` bytes of the archive that
// olderArchive() writes from `source` for `version`. The older extra-axis records are checked by
// the conversion test; here only whether they were converted.
struct Expectation {
  ChartState state;
  bool olderForm = false;
  size_t olderFormAt = 0;  // where the older form starts in the archive
  bool recordsConverted = false, words3127Converted = false, words3128Converted = false;
  size_t size = 0;  // of the archive, when not cut
};

Expectation expectLoad(const ChartState& before, const ChartState& source, uint32_t version, bool tagged,
                       const OldExtraAxisForm& old, size_t cut = std::numeric_limits<size_t>::max()) {
  const ChartLayout& layout = ChartLayout::instance();
  Expectation x{before};
  ChartState& e = x.state;
  e.Property2905 = 1;
  e.Property3328 = -1;
  if (!tagged) version = 0;
  ArchiveWriter w;  // the archive up to where the reader is, for the positions it reaches
  w.bytes.resize(tagged ? 20 : 0);
  bool reached = true;
  auto reach = [&](size_t end) { return reached = reached && end <= cut; };
  auto element = [&](size_t r, int index) {
    const FieldDesc& d = row(r);
    const int key = layout.rowKey[r];
    writeOlderElement(w, d.enc, source.slot(key, index), version);
    if (!reach(w.bytes.size())) return;
    if (!(d.flags & DROP)) e.slot(key, index) = source.slot(key, index);
    if (d.flags & RELEASE) e.slot(layout.linkKey[r], index) = int32_t{0};
  };
  forEachElement(0, kRootFieldCount, element);
  for (const Segment& seg : mainSegments()) {
    if (!reached || (version == 0 && seg.gate != GATE_ALL)) break;
    if (version == 0 || version >= seg.gate) {
      forEachElement(seg.firstRow, seg.endRow, element);
    } else if (seg.gate == 6000 && holdsOlderForm(version)) {
      x.olderForm = true;
      x.olderFormAt = w.bytes.size();
      const Bytes form = old.bytes();
      w.raw(form.data(), form.size());
      x.recordsConverted = reach(x.olderFormAt + 1200);
      x.words3127Converted = reach(x.olderFormAt + 1232);
      x.words3128Converted = reach(x.olderFormAt + 1264);
      w.i32(source.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)));
      if (reach(w.bytes.size()))
        e.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)) = source.at<int32_t>(KV527_ATTR(DateTimeShowSeconds));
    } else {
      applyFallbacks(seg.gate, e);
    }
    if (reached) applyResets(seg.gate, e);
  }
  x.size = w.bytes.size();
  return x;
}

// Every element and every attribute the reader may set outside the archive; the first few
// differences are reported by field.
void expectChart(const ChartState& loaded, const Expectation& x, const ChartState& before) {
  const ChartLayout& layout = ChartLayout::instance();
  std::ostringstream wrong;
  int count = 0;
  forEachElement(0, kRowCount, [&](size_t r, int index) {
    const int key = layout.rowKey[r];
    const Value& got = loaded.slot(key, index);
    bool ok;
    if (x.olderForm && isOldFormRecord(key)) {
      const bool converted = key == KV527_ATTR(Property3127)   ? x.words3127Converted
                             : key == KV527_ATTR(Property3128) ? x.words3128Converted
                                                               : x.recordsConverted;
      ok = sameValue(got, before.slot(key, index)) != converted;
    } else {
      ok = sameValue(got, x.state.slot(key, index));
    }
    if (!ok && count++ < 8)
      wrong << (row(r).block == Block::Root ? " root " : " main ") << row(r).number << "[" << index << "]";
  });
  EXPECT_EQ(count, 0) << "fields that differ from the expectation:" << wrong.str();
  const ChartState& e = x.state;
  EXPECT_EQ(loaded.Property2905, e.Property2905);
  EXPECT_EQ(loaded.Property3328, e.Property3328);
  EXPECT_EQ(loaded.Property3329, e.Property3329);
  EXPECT_EQ(loaded.FilterOn, e.FilterOn);
  EXPECT_EQ(loaded.CustomGridNumbersZoomAxisX, e.CustomGridNumbersZoomAxisX);
  EXPECT_EQ(loaded.CustomGridNumbersX, e.CustomGridNumbersX);
  EXPECT_EQ(loaded.CustomGridNumbersTX, e.CustomGridNumbersTX);
  for (int axis = 0; axis < 16; ++axis) {
    SCOPED_TRACE("axis " + std::to_string(axis));
    EXPECT_EQ(loaded.CustomGridNumbersY[axis], e.CustomGridNumbersY[axis]);
    EXPECT_EQ(loaded.CustomGridNumbersRY[axis], e.CustomGridNumbersRY[axis]);
    EXPECT_EQ(loaded.Property3699[axis], e.Property3699[axis]);
    EXPECT_EQ(loaded.Property3700[axis], e.Property3700[axis]);
  }
}

// A chart whose attributes outside the archive all differ from what the reader may set them to.
ChartState chartBefore(uint32_t seed) {
  ChartState c = variedChart(seed);
  c.Property2905 = 0;
  c.Property3328 = 7;
  c.Property3329 = 9;
  c.FilterOn = 1;
  c.CustomGridNumbersZoomAxisX = 1;
  c.CustomGridNumbersX = c.CustomGridNumbersTX = 1;
  for (int axis = 0; axis < 16; ++axis) {
    c.CustomGridNumbersY[axis] = c.CustomGridNumbersRY[axis] = 2;
    c.Property3699[axis] = c.Property3700[axis] = 3;
  }
  return c;
}

// An archive's chart: varied, with a separator size the reader keeps as it is.
ChartState chartToArchive(uint32_t seed) {
  ChartState c = variedChart(seed);
  c.setMultiAxisSeparatorSize(250);
  return c;
}

struct VersionCase {
  const char* what;
  uint32_t version;
  bool tagged;
};
const VersionCase kVersions[] = {
    {"untagged", 0, false},
    {"version 0", 0, true},
    {"version 2, the oldest tagged layout", 2, true},
    {"version 2999: every fallback", 2999, true},
    {"version 3000", 3000, true},
    {"version 3005: NoCustomParms read, then set", 3005, true},
    {"version 3011: no extra-axis data", 3011, true},
    {"version 3012: older extra-axis form", 3012, true},
    {"version 3023: table annotation 0 only", 3023, true},
    {"version 3024: tables 0 to 19", 3024, true},
    {"version 4010: Property2121 once", 4010, true},
    {"version 4011: Property2121 twice", 4011, true},
    {"version 4022: 16-bit string array counts", 4022, true},
    {"version 4023", 4023, true},
    {"version 5999: older extra-axis form", 5999, true},
    {"version 6000: current extra-axis form, short string array counts", 6000, true},
    {"version 6016", 6016, true},
    {"version 6017", 6017, true},
    {"version 6023: 16-bit DWORD array counts", 6023, true},
    {"version 6024", 6024, true},
    {"version 6050, read like 6035", 6050, true},
    {"version 6099", 6099, true},
    {"version 6100", 6100, true},
    {"version 7007: GridBold once", 7007, true},
    {"version 7008: GridBold twice", 7008, true},
    {"version 7010", 7010, true},
    {"version 7014", 7014, true},
    {"version 7015, current", 7015, true},
    {"version 7016, read like 7015", 7016, true},
    {"version 9000, read like 7015", 9000, true},
    {"version 0x80000000, unsigned", 0x80000000u, true},
    {"version 0xFFFFFFFF, unsigned", 0xFFFFFFFFu, true},
};

}  // namespace

// Each version loads into a chart that holds a full state of its own: the fields the version holds
// come from the archive, the others keep the chart's values or take their fallbacks, and the resets
// follow the places the archive reaches. Storing afterwards gives exactly that state.
TEST(OlderLayouts, EveryVersionLoadsItsFieldsFallbacksAndResets) {
  const ChartState source = chartToArchive(81);
  const ChartState before = chartBefore(82);
  for (const VersionCase& k : kVersions) {
    SCOPED_TRACE(k.what);
    const OldExtraAxisForm old = variedOldExtraAxisForm(k.version);
    const Bytes archive = olderArchive(source, k.version, k.tagged, &old);
    const Expectation x = expectLoad(before, source, k.version, k.tagged, old);
    ASSERT_EQ(x.size, archive.size());

    ChartState chart = before;
    const LoadResult r = loadArchive(chart, archive.data(), archive.size());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.kind, k.tagged ? ArchiveKind::Current : ArchiveKind::Untagged);
    EXPECT_EQ(r.version, k.version);
    EXPECT_EQ(r.bytesRead, archive.size());
    expectChart(chart, x, before);
    if (!x.olderForm) {
      EXPECT_EQ(store(chart), store(x.state));
    }
  }
}

// Below 3009 Property2942 becomes 1 only when the engine held state of its own in fields 21, 28 (axes
// 0 to 5), 58 or 176; NoCustomParms becomes 1 whether field 221 was read (3000 to 3008) or not.
TEST(OlderLayouts, Property2942FollowsTheEngineStateAndNoCustomParmsIsSet) {
  struct Case {
    const char* what;
    uint32_t version;
    int engineField;  // the one engine state that is not 0; 0: none
    int axis;
    int32_t want2942;
  };
  const Case cases[] = {
      {"2999, no engine state", 2999, 0, 0, 55},      {"2999, EngineState21 axis 5", 2999, 21, 5, 1},
      {"3005, EngineState28 axis 0", 3005, 28, 0, 1}, {"3008, EngineState58", 3008, 58, 0, 1},
      {"3008, EngineState176", 3008, 176, 0, 1},      {"3005, no engine state", 3005, 0, 0, 55},
      {"3009 holds field 320", 3009, 58, 0, 320},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChartState source = chartToArchive(85);
    for (int axis = 0; axis < 6; ++axis) {
      source.at<int32_t>(KV527_ATTR(EngineState21), axis) = 0;
      source.at<int32_t>(KV527_ATTR(EngineState28), axis) = 0;
    }
    source.at<int32_t>(KV527_ATTR(EngineState58)) = 0;
    source.at<int32_t>(KV527_ATTR(EngineState176)) = 0;
    if (k.engineField) std::get<int32_t>(source.get(Block::Main, k.engineField, k.axis)) = -7;
    source.at<int32_t>(KV527_ATTR(Property2942)) = 320;
    source.at<int32_t>(KV527_ATTR(NoCustomParms)) = 0;

    ChartState chart = chartBefore(86);
    chart.at<int32_t>(KV527_ATTR(Property2942)) = 55;
    chart.at<int32_t>(KV527_ATTR(NoCustomParms)) = 0;
    const Bytes archive = olderArchive(source, k.version);
    ASSERT_TRUE(load(chart, archive.data(), archive.size()));
    EXPECT_EQ(chart.at<int32_t>(KV527_ATTR(Property2942)), k.want2942);
    EXPECT_EQ(chart.at<int32_t>(KV527_ATTR(NoCustomParms)), k.version < 3009 ? 1 : 0);
  }
}

// The ten old records become the ExtraAxisRecords part by part, texts converted with their NUL and
// the rest of each text field keeping the chart's bytes; the eight old words become nine.
TEST(OlderExtraAxisForm, ConvertsPartByPart) {
  OldExtraAxisForm old = variedOldExtraAxisForm(90);
  OldExtraAxisRecord& entry2 = old.records[4];  // entry 2, first table
  entry2.first = 7;
  entry2.f4 = 1.5f;
  entry2.f8 = 2.5f;
  entry2.title = "abcd";
  entry2.f76 = -3.0f;
  entry2.f80 = 4.0f;
  entry2.text =
      "\x80\xb0"
      "C";  // euro sign, degree sign, C
  for (int i = 0; i < 5; ++i) entry2.words[i] = 11 + i;
  OldExtraAxisRecord& full = old.records[9];  // entry 4, second table: texts that fill their fields
  full.title = std::string(64, 'x');
  full.text = std::string(16, 'y');
  for (uint32_t i = 0; i < 8; ++i) {
    old.words3127[i] = i + 1;
    old.words3128[i] = 0xA0 + i;
  }

  ChartState before;  // a new chart's records: the default titles, an empty text
  Record& beforeText = before.at<Record>(KV527_ATTR(Property3693), 2);
  const Bytes marker = units(u"ZZZZZZZZZZZZZZZZZZZZ", 20);
  std::copy(marker.begin(), marker.end(), beforeText.begin() + 280);
  std::copy(marker.begin(), marker.end(), before.at<Record>(KV527_ATTR(Property3694), 4).begin() + 280);

  for (uint32_t version : {3012u, 5999u}) {
    SCOPED_TRACE(version);
    ChartState source = variedChart(91);
    source.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)) = 1;
    const Bytes archive = olderArchive(source, version, true, &old);
    ChartState chart = before;
    ASSERT_TRUE(load(chart, archive.data(), archive.size()));

    const Record& was = before.at<Record>(KV527_ATTR(Property3693), 2);
    const Record& r = chart.at<Record>(KV527_ATTR(Property3693), 2);
    ASSERT_EQ(r.size(), 368u);
    EXPECT_EQ(slice(r, 0, 12), le32(7) + leFloat(1.5f) + leFloat(2.5f));
    EXPECT_EQ(slice(r, 12, 10), units(u"abcd", 5));
    EXPECT_EQ(slice(r, 22, 250), slice(was, 22, 250));  // " X Axis" and the rest of the title field
    EXPECT_EQ(slice(r, 272, 8), leFloat(-3.0f) + leFloat(4.0f));
    EXPECT_EQ(slice(r, 280, 8), units(u"\u20ac\u00b0C", 4));
    EXPECT_EQ(slice(r, 288, 60), slice(was, 288, 60));  // the chart's marker after the NUL
    EXPECT_EQ(slice(r, 348, 20), le32(11) + le32(12) + le32(13) + le32(14) + le32(15));

    const Record& wasFull = before.at<Record>(KV527_ATTR(Property3694), 4);
    const Record& f = chart.at<Record>(KV527_ATTR(Property3694), 4);
    EXPECT_EQ(slice(f, 12, 130), units(std::u16string(64, u'x'), 65));
    EXPECT_EQ(slice(f, 142, 130), slice(wasFull, 142, 130));
    EXPECT_EQ(slice(f, 280, 34), units(std::u16string(16, u'y'), 17));
    EXPECT_EQ(slice(f, 314, 34), slice(wasFull, 314, 34));

    // Entry by entry, the first table's record before the second's.
    for (int entry = 0; entry < 5; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      EXPECT_EQ(slice(chart.at<Record>(KV527_ATTR(Property3693), entry), 0, 4),
                le32(uint32_t(old.records[2 * entry].first)));
      EXPECT_EQ(slice(chart.at<Record>(KV527_ATTR(Property3694), entry), 0, 4),
                le32(uint32_t(old.records[2 * entry + 1].first)));
    }
    const auto nine = [](std::initializer_list<uint32_t> w) {
      Bytes b;
      for (uint32_t v : w) b = b + le32(v);
      return b;
    };
    EXPECT_EQ(chart.at<Record>(KV527_ATTR(Property3127)), nine({1, 2, 3, 4, 5, 6, 0, 7, 8}));
    EXPECT_EQ(chart.at<Record>(KV527_ATTR(Property3128)),
              nine({0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0, 0xA6, 0xA7}));
    EXPECT_EQ(chart.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)), 1);
  }
}

// Older archives cut anywhere fail; what was read before the cut, and the fallbacks and resets of the
// places before it, stay. Cuts are sampled all along each archive, and taken at the edges of the
// older extra-axis form.
TEST(OlderLayouts, CutArchivesFailWithWhatWasReadBeforeTheCut) {
  const ChartState source = chartToArchive(95);
  const ChartState before = chartBefore(96);
  for (uint32_t version : {2999u, 3005u, 3012u, 4022u, 5999u, 6050u, 7010u}) {
    SCOPED_TRACE("version " + std::to_string(version));
    const OldExtraAxisForm old = variedOldExtraAxisForm(version + 1);
    const Bytes archive = olderArchive(source, version, true, &old);
    std::vector<size_t> cuts;
    for (size_t cut = 20; cut < archive.size(); cut += archive.size() / 150 + 1) cuts.push_back(cut);
    cuts.push_back(archive.size() - 1);
    const Expectation whole = expectLoad(before, source, version, true, old);
    if (whole.olderForm)
      for (size_t at : {0, 1, 600, 1199, 1200, 1231, 1232, 1263, 1264, 1267})
        cuts.push_back(whole.olderFormAt + at);
    for (size_t cut : cuts) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      ChartState chart = before;
      ASSERT_FALSE(load(chart, archive.data(), cut));
      expectChart(chart, expectLoad(before, source, version, true, old, cut), before);
      if (HasFailure()) return;
    }
  }
}
