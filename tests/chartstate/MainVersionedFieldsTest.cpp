// Main block fields 217 to 850: the size and the places of the full current layout, worked out by
// hand; what the reader does with the fields it drops, clamps, keeps once of two or keeps the low
// byte of; and the resets it makes at fixed places of the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "Archive.h"
#include "ArchiveCodec.h"
#include "ChartFixtures.h"
#include "ChartLayout.h"

using namespace kv527::chartstate;
using namespace kv527::chartstate::test;

namespace {

// A short text in the archive's UTF-16 form.
Bytes archived(const std::u16string& s) {
  // The three fixed lead bytes are followed by one length byte counted in code units, so only
  // texts shorter than 256 units fit. For example, u"0.0" takes 4 + 6 = 10 bytes, and an empty
  // text takes 4.
  Bytes b = {0xff, 0xfe, 0xff, uint8_t(s.size())};
  for (char16_t c : s) b.insert(b.end(), {uint8_t(c), uint8_t(c >> 8)});
  return b;
}

// Searches main-block spans only and returns the first match. A missing element throws, which
// fails the calling test.
const ElementSpan& spanOf(const std::vector<ElementSpan>& spans, int field, int index = 0) {
  for (const ElementSpan& s : spans)
    if (s.field->block == Block::Main && s.field->number == field && s.index == index) return s;
  throw std::logic_error("no such element in the archive");
}

// The expected records of a new chart.
Bytes extraAxisRecord(const std::u16string& title) {
  // 4 + 4 + 4 + 260 + 4 + 4 + 68 + 5 × 4 = 368 bytes, one Rec368 element.
  return le32(120) + leFloat(1.0f) + leFloat(100.0f) + units(title, 130) + leFloat(0.0f) + leFloat(0.0f) +
         units(u"", 34) + le32(5) + le32(0) + le32(0) + le32(0) + le32(1);
}
// Nine words make 36 bytes, the size of a Rec36 element.
Bytes nineInts(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words) b = b + le32(w);
  return b;
}

// Returns a reference, so a test can assign through it.
int32_t& intAt(ChartState& c, int key, int index = 0) { return c.at<int32_t>(key, index); }

}  // namespace

// In an archive of a new chart every element takes 4 bytes (an int32, a float, an empty string, an
// empty array's count) except the doubles (8), the empty string arrays (count, display count and
// empty prefix: 12) and the records.
TEST(MainLayout, NewChartArchiveSizeFollowsTheComposition) {
  // The 16-byte tag followed by the u32 version, as olderArchive writes them.
  const size_t header = 20;
  // 440 + 40 + 8 + 48 + 72 = 608. The twelve arrays are the non-string ones: 3 float, 2 double, 3
  // uint and 4 dword.
  const size_t root = 110 * 4 + 10 * 4 + 2 * 4 + 12 * 4 + 6 * 12;
  const size_t mainElements =
      3783;  // 2,666 int32, 163 strings, 684 arrays, 235 doubles, 22 floats, 13 records
  // 10664 + 652 + 2200 + 1608 + 1880 + 88 + 3680 + 72 + 18 = 20862, and 20 + 608 + 20862 = 21490.
  const size_t main =
      2666 * 4 + 163 * 4 + (684 - 134) * 4 + 134 * 12 + 235 * 8 + 22 * 4 + 10 * 368 + 2 * 36 + 18;
  const Bytes a = store(ChartState{});
  EXPECT_EQ(a.size(), header + root + main);
  EXPECT_EQ(a.size(), 21490u);

  // The last span is field 850 and ends at the archive's end, so the load consumes every byte.
  const auto spans = elementSpans(a);
  size_t mainCount = 0;
  for (const auto& s : spans) mainCount += s.field->block == Block::Main;
  EXPECT_EQ(mainCount, mainElements);
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans.back().field->number, 850);
  EXPECT_EQ(spans.back().end, a.size());
}

// Offsets in the archive of an otherwise new chart, worked out by hand from the composition of the
// segments before each field (see the size test for the element sizes): fields 1 to 216 end at 2688;
// segments 3000 to 3011 take 648 bytes, so the extra-axis records start at 3336; field 334 starts at
// 7092, table 0 at 7236, the tables 1 to 19 at 7480 (100 bytes each), segment 3027 at 9408, 3029 at
// 9568, 4008 at 9898, 4011 at 9970, 6017 at 10622 (axes 6 to 15 of 204 bytes each, then 606 on from
// 12662, the tables 20 to 59 of 120 bytes each from 13650), 6018 at 18450, 7003 at 19906, 7007 at
// 20018 and loop L20 (20 bytes a table) at 20074; the last 216 bytes follow loop L20.
// Each case sets at most one text, whose length moves only what comes after it.
TEST(MainLayout, PropertiesAndDefaultsLandAtTheirFieldsPlaces) {
  // A null set checks a new chart's defaults. offset and bytes give the expected slice of the
  // stored archive.
  struct Case {
    const char* what;
    std::function<void(ChartState&)> set;
    size_t offset;
    Bytes bytes;
  };
  const Case cases[] = {
      // Versions 3000 to 3023.
      {"ScrollingVertZoom 220", [](ChartState& c) { c.setScrollingVertZoom(1); }, 2700, le32(1)},
      {"NoHelp 222", [](ChartState& c) { c.setNoHelp(1); }, 2708, le32(1)},
      {"AxisFormatY axis 3, 227",
       [](ChartState& c) { c.at<std::u16string>(KV527_ATTR(AxisFormatY), 3) = u"0.0"; }, 2728,
       archived(u"0.0")},
      {"AllowSubsetsPage 286", [](ChartState& c) { c.setAllowSubsetsPage(1); }, 2984, le32(1)},
      {"AllowAxisPage 295", [](ChartState& c) { c.setAllowAxisPage(1); }, 3020, le32(1)},
      {"new chart: Property3693 entry 0, 329", nullptr, 3336, extraAxisRecord(u"Extra X Axis")},
      {"new chart: Property3694 entry 0, 330", nullptr, 3336 + 368, extraAxisRecord(u"Extra Top X Axis")},
      {"new chart: Property3694 entry 4, 330", nullptr, 3336 + 9 * 368, extraAxisRecord(u"Extra Top X Axis")},
      {"Property3693 entry 2 as set",
       [](ChartState& c) {
         // Each byte becomes i * 7 + 1 cut to 8 bits; byte 360 gives 2521 mod 256 = 217. The
         // records of the two tables alternate, so entry 2 of Property3693 is the fifth record, at
         // 3336 + 4 × 368. Ten records end at 3336 + 3680 = 7016, where Property3127 begins.
         Record& r = c.at<Record>(KV527_ATTR(Property3693), 2);
         for (size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(i * 7 + 1);
       },
       3336 + 4 * 368 + 360, Bytes{uint8_t(360 * 7 + 1), uint8_t(361 * 7 + 1), uint8_t(362 * 7 + 1)}},
      {"new chart: Property3127 331", nullptr, 7016, nineInts({4, 1, 0, 2, 0, 0, 0, 0, 0})},
      {"new chart: Property3128 332", nullptr, 7052, nineInts({10, 5, 0, 2, 0, 0, 0, 0, 0})},
      {"BorderTypes 334", [](ChartState& c) { c.setBorderTypes(3); }, 7092, le32(3)},
      {"TATextSize table 0, 358", [](ChartState& c) { intAt(c, KV527_ATTR(TATextSize), 0) = 120; }, 7268,
       le32(120)},
      {"MultiAxisSeparatorSize 387", [](ChartState& c) { c.setMultiAxisSeparatorSize(250); }, 7448,
       le32(250)},
      // Versions 3024 to 3035.
      {"TAFont table 5, loop L6",
       [](ChartState& c) { c.at<std::u16string>(KV527_ATTR(TAFont), 5) = u"Arial"; }, 7480 + 4 * 100 + 56,
       archived(u"Arial")},
      {"ImageAdjustRight 420", [](ChartState& c) { c.setImageAdjustRight(-20); }, 9396, le32(uint32_t(-20))},
      {"QuickStyle 430", [](ChartState& c) { c.setQuickStyle(4); }, 9436, le32(4)},
      {"DeskGradientStyle 465", [](ChartState& c) { c.setDeskGradientStyle(2); }, 9576, le32(2)},
      {"DeskBmpHandle 467 is written", [](ChartState& c) { intAt(c, KV527_ATTR(DeskBmpHandle)) = 0x1234; },
       9584, le32(0x1234)},
      {"GraphBmpHandle axis 4, loop L7", [](ChartState& c) { intAt(c, KV527_ATTR(GraphBmpHandle), 4) = 77; },
       9588 + 4 * 20 + 16, le32(77)},
      {"Property2700Handle 477", [](ChartState& c) { intAt(c, KV527_ATTR(Property2700Handle)) = 78; }, 9724,
       le32(78)},
      {"GraphBmpFilename axis 5, 488",
       [](ChartState& c) { c.at<std::u16string>(KV527_ATTR(GraphBmpFilename), 5) = u"g5.bmp"; }, 9768,
       archived(u"g5.bmp")},
      {"BitmapGradientMode 491", [](ChartState& c) { c.setBitmapGradientMode(1); }, 9780, le32(1)},
      {"ScaleSymbols 496, cut to nine units", [](ChartState& c) { c.setScaleSymbols(u"\u00b5ABCDEFGHIJK"); },
       9800, units(u"\u00b5ABCDEFGH", 9) + leDouble(0.0)},
      {"ScaleSymbols 496, short", [](ChartState& c) { c.setScaleSymbols(u"kPa"); }, 9800, units(u"kPa", 9)},
      // Versions 4003 to 4021.
      {"ZoomMinX in fields 137 and 513", [](ChartState& c) { c.setZoomMinX(1.5); }, 2320, leDouble(1.5)},
      {"ZoomMinX second copy", [](ChartState& c) { c.setZoomMinX(1.5); }, 9898, leDouble(1.5)},
      {"ZoomMaxTX second copy", [](ChartState& c) { c.setZoomMaxTX(-4.0); }, 9898 + 7 * 8, leDouble(-4.0)},
      {"ZoomMinY axis 7 in loop L10", [](ChartState& c) { c.setZoomMinY(7, 2.0); }, 10622 + 204 + 140,
       leDouble(2.0)},
      {"ZoomMinY axis 7, the single copy", [](ChartState& c) { c.setZoomMinY(7, 2.0); }, 9898 + 2 * 8,
       leDouble(2.0)},
      {"Property2121 written twice, 522 and 540",
       [](ChartState& c) { c.setFloat(KV527_ATTR(Property2121), 0, 2.5f); }, 9966,
       leFloat(2.5f) + slice(store(ChartState{}), 9970, 148) + leFloat(2.5f)},
      {"AntiAliasText 543, zero-extended low byte", [](ChartState& c) { c.setAntiAliasText(0x101); }, 10130,
       le32(1)},
      {"AntiAliasGraphics 544", [](ChartState& c) { c.setAntiAliasGraphics(1); }, 10134, le32(1)},
      {"TAX table 19, loop L9", [](ChartState& c) { intAt(c, KV527_ATTR(TAX), 19) = 640; }, 10166 + 19 * 20,
       le32(640)},
      // Version 6017.
      {"YAxisLabel axis 9, loop L10", [](ChartState& c) { c.setYAxisLabel(9, u"Nine \u00b0C"); },
       10622 + 3 * 204 + 24, archived(u"Nine \u00b0C")},
      {"AxisFormatY axis 15, 615",
       [](ChartState& c) { c.at<std::u16string>(KV527_ATTR(AxisFormatY), 15) = u"#"; }, 12662 + 9 * 4,
       archived(u"#")},
      {"GraphBmpHandle axis 11, loop L13",
       [](ChartState& c) { intAt(c, KV527_ATTR(GraphBmpHandle), 11) = 9; }, 12982 + 5 * 20 + 16, le32(9)},
      {"GraphBmpFilename axis 12, 643",
       [](ChartState& c) { c.at<std::u16string>(KV527_ATTR(GraphBmpFilename), 12) = u"g.bmp"; },
       13182 + 6 * 4, archived(u"g.bmp")},
      {"AxisBorderType axis 0, loop L15", [](ChartState& c) { intAt(c, KV527_ATTR(AxisBorderType), 0) = 3; },
       13382 + 12, le32(3)},
      {"TAText table 33, loop L16",
       [](ChartState& c) { c.at<StringArray>(KV527_ATTR(TAText), 33).items = {u"a"}; }, 13650 + 13 * 120 + 76,
       le32(1) + archived(u"a") + le32(0) + archived(u"")},
      {"TAMoveable table 59, loop L16", [](ChartState& c) { intAt(c, KV527_ATTR(TAMoveable), 59) = 2; },
       13650 + 40 * 120 - 4, le32(2)},
      // Versions 6018 to 6102.
      {"TAItalic table 45, loop L17",
       [](ChartState& c) {
         c.at<std::vector<uint32_t>>(KV527_ATTR(TAItalic), 45) = {1, 2};
       },
       18454 + 45 * 12 + 4, le32(2) + le32(1) + le32(2)},
      {"ForceGridLinesRY axis 15, loop L19",
       [](ChartState& c) { intAt(c, KV527_ATTR(ForceGridLinesRY), 15) = 3; }, 20018 - 112 - 36 - 4 - 8 - 4,
       le32(3)},
      // Versions 7000 to 7015.
      {"ReservedZero 756 always 0", [](ChartState& c) { intAt(c, KV527_ATTR(ReservedZero)) = 77; }, 19930,
       le32(0)},
      {"ZoomWindowBmpHandle 771 and Property3381 772",
       [](ChartState& c) {
         intAt(c, KV527_ATTR(ZoomWindowBmpHandle)) = 5;
         intAt(c, KV527_ATTR(Property3381)) = 6;
       },
       19990, le32(5) + le32(6)},
      {"GridBold written twice, 783", [](ChartState& c) { intAt(c, KV527_ATTR(GridBold)) = 1; }, 20038,
       le32(1)},
      {"GridBold second copy, 832", [](ChartState& c) { intAt(c, KV527_ATTR(GridBold)) = 1; },
       21490 - 216 + 140, le32(1)},
      {"TAGradientColor table 37, loop L20",
       [](ChartState& c) { intAt(c, KV527_ATTR(TAGradientColor), 37) = 0x00FF8040; }, 20074 + 37 * 20,
       le32(0x00FF8040)},
      {"Property3467 850, the last element", [](ChartState& c) { intAt(c, KV527_ATTR(Property3467)) = 7015; },
       21486, le32(7015)},
  };
  // Each case starts from a fresh chart, so the text set by one case moves no offset of another.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChartState c;
    if (k.set) k.set(c);
    EXPECT_EQ(slice(store(c), k.offset, k.bytes.size()), k.bytes);
  }
}

// The setter keeps the first nine units, and a shorter text replaces the whole value. ZoomMaxY2
// follows the last axis set. Axis 16 is out of the range 0 to 15, so it throws and leaves
// ZoomMaxY2 unchanged.
TEST(MainModel, ScaleSymbolsKeepNineUnitsAndZoomRangesFillBothCopies) {
  ChartState c;
  c.setScaleSymbols(u"0123456789AB");
  EXPECT_EQ(c.ScaleSymbols(), u"012345678");
  c.setScaleSymbols(u"%");  // a shorter text leaves nothing of the longer one behind
  EXPECT_EQ(c.ScaleSymbols(), u"%");

  c.setZoomMaxY(3, 8.0);
  c.setZoomMaxY(12, 9.0);
  EXPECT_EQ(c.ZoomMaxY(3), 8.0);
  EXPECT_EQ(c.ZoomMaxY(12), 9.0);
  EXPECT_EQ(c.getDouble(KV527_ATTR(ZoomMaxY2)), 9.0);  // the last axis set
  EXPECT_THROW(c.setZoomMaxY(16, 1.0), std::out_of_range);
  EXPECT_EQ(c.getDouble(KV527_ATTR(ZoomMaxY2)), 9.0);
}

// Store, load into a new chart, store again: only what the reader drops, resets or clamps may differ,
// and storing after a second load gives the same bytes again.
TEST(MainRoundTrip, SecondStoreDiffersOnlyWhereTheReaderAdjusts) {
  // The source sets fields that the reader adjusts: a cursor, a separator size above 300, an
  // AntiAliasText above one byte and non-zero bitmap handles.
  ChartState source = variedChart(51);
  source.setArrowCursor(5);
  source.setMultiAxisSeparatorSize(301);
  source.setAntiAliasText(0x1FE);
  source.setAntiAliasGraphics(1);
  for (int axis = 0; axis < 16; ++axis) intAt(source, KV527_ATTR(GraphBmpHandle), axis) = 100 + axis;
  const Bytes first = store(source);

  ChartState loaded;
  ASSERT_TRUE(load(loaded, first.data(), first.size()));
  const Bytes second = store(loaded);

  // The archives are compared element by element. Any element that differs must lie in the main
  // block.
  const auto a = elementSpans(first), b = elementSpans(second);
  ASSERT_EQ(a.size(), b.size());
  std::set<int> differing;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].field, b[i].field);
    if (slice(first, a[i].offset, a[i].end - a[i].offset) !=
        slice(second, b[i].offset, b[i].end - b[i].offset)) {
      ASSERT_EQ(a[i].field->block, Block::Main);
      differing.insert(a[i].field->number);
    }
  }
  // The cursors, the clamped separator size and the bitmap handles; ReservedZero is 0 both times.
  EXPECT_EQ(differing, (std::set<int>{210, 211, 212, 213, 387, 467, 472, 477, 636, 771, 772}));
  // Field 543 is not among the differing fields, because store already writes only the low byte,
  // 0xFE. The load and the second store therefore reproduce it.
  EXPECT_EQ(loaded.AntiAliasText(), 0xFE);
  EXPECT_EQ(loaded.ScaleSymbols(), source.ScaleSymbols());

  // Loading the second archive and storing again must give the same bytes, so after one load the
  // adjustments change nothing further.
  ChartState again;
  ASSERT_TRUE(load(again, second.data(), second.size()));
  EXPECT_EQ(store(again), second);
}

// An archive with one element replaced, loaded into a chart that holds other values: what the chart
// holds afterwards.
TEST(MainReader, SpecialFieldsTakeWhatTheReaderKeeps) {
  const Bytes base = store(variedChart(61));
  const auto spans = elementSpans(base);
  // Each patch overwrites one element's span of base. Its size must equal the span, so the offsets
  // of later elements stay valid.
  auto withElements = [&](std::initializer_list<std::tuple<int, int, Bytes>> patches) {
    Bytes a = base;
    for (const auto& [field, index, bytes] : patches) {
      const ElementSpan& s = spanOf(spans, field, index);
      EXPECT_EQ(bytes.size(), s.end - s.offset);
      std::copy(bytes.begin(), bytes.end(), a.begin() + s.offset);
    }
    return a;
  };
  // before holds values unlike the archive's and non-zero handles. A kept value and a release to 0
  // can then both be seen.
  ChartState before = variedChart(62);
  intAt(before, KV527_ATTR(ReservedZero)) = 4321;
  intAt(before, KV527_ATTR(DeskBmpHandle)) = 11;
  intAt(before, KV527_ATTR(Property2700Handle)) = 12;
  for (int axis = 0; axis < 16; ++axis) intAt(before, KV527_ATTR(GraphBmpHandle), axis) = 20 + axis;
  intAt(before, KV527_ATTR(ZoomWindowBmpHandle)) = 13;
  intAt(before, KV527_ATTR(Property3381)) = 14;

  auto sep = [](const ChartState& c) { return c.MultiAxisSeparatorSize(); };
  // An array of field 97's length whose every colour is v, for both of its copies.
  const size_t colours = (spanOf(spans, 97).end - spanOf(spans, 97).offset - 4) / 4;
  auto colourArray = [&](uint32_t v) {
    Bytes b = le32(uint32_t(colours));
    for (size_t i = 0; i < colours; ++i) b = b + le32(v);
    return b;
  };
  struct Case {
    const char* what;
    Bytes archive;
    std::function<int64_t(const ChartState&)> read;
    int64_t want;
  };
  // Separator sizes outside 0 to 300 become 100, while 0 and 300 are kept. AntiAlias fields keep
  // the low byte. For fields written twice, the second copy wins. ReservedZero,
  // ZoomWindowBmpHandle and Property3381 leave the chart's own values, and the four handle fields
  // become 0 whatever the archive holds.
  const Case cases[] = {
      {"separator size -1", withElements({{387, 0, le32(uint32_t(-1))}}), sep, 100},
      {"separator size 301", withElements({{387, 0, le32(301)}}), sep, 100},
      {"separator size 1000", withElements({{387, 0, le32(1000)}}), sep, 100},
      {"separator size 0", withElements({{387, 0, le32(0)}}), sep, 0},
      {"separator size 300", withElements({{387, 0, le32(300)}}), sep, 300},
      {"AntiAliasText 0x101", withElements({{543, 0, le32(0x101)}}),
       [](auto& c) { return c.AntiAliasText(); }, 1},
      {"AntiAliasGraphics 0xFFFFFF02", withElements({{544, 0, le32(0xFFFFFF02)}}),
       [](auto& c) { return c.AntiAliasGraphics(); }, 2},
      {"Property2121: the second copy", withElements({{522, 0, leFloat(1.0f)}, {540, 0, leFloat(-3.0f)}}),
       [](auto& c) { return int64_t(c.getFloat(KV527_ATTR(Property2121))); }, -3},
      {"VertLineAnnotationColor: the second copy",
       withElements({{97, 0, colourArray(0x0000FF)}, {101, 0, colourArray(0x00FF00)}}),
       [](auto& c) { return int64_t(c.VertLineAnnotationColor().at(0)); }, 0x00FF00},
      {"GridBold: the second copy", withElements({{783, 0, le32(1)}, {832, 0, le32(0)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(GridBold))); }, 0},
      {"GridBold: the second copy, reversed", withElements({{783, 0, le32(0)}, {832, 0, le32(1)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(GridBold))); }, 1},
      {"ReservedZero: any value changes nothing", withElements({{756, 0, le32(0xDEADBEEF)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(ReservedZero))); }, 4321},
      {"ZoomWindowBmpHandle dropped, the chart's own stays", withElements({{771, 0, le32(0x5555)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(ZoomWindowBmpHandle))); }, 13},
      {"Property3381 dropped", withElements({{772, 0, le32(0x6666)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(Property3381))); }, 14},
      {"DeskBmpHandle released", withElements({{467, 0, le32(0x7777)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(DeskBmpHandle))); }, 0},
      {"GraphBmpHandle axis 3 released", withElements({{472, 3, le32(0x8888)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(GraphBmpHandle), 3)); }, 0},
      {"GraphBmpHandle axis 14 released", withElements({{636, 14, le32(0x9999)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(GraphBmpHandle), 14)); }, 0},
      {"Property2700Handle released", withElements({{477, 0, le32(1)}}),
       [](auto& c) { return int64_t(c.template at<int32_t>(KV527_ATTR(Property2700Handle))); }, 0},
  };
  // Each case loads into a copy of before, so earlier cases leave no trace.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChartState chart = before;
    ASSERT_TRUE(load(chart, k.archive.data(), k.archive.size()));
    EXPECT_EQ(k.read(chart), k.want);
  }
}

// The resets the reader makes after gates 3020, 3024 and 6023 and the release of bitmaps after their
// file names, for archives that hold those places or end before them.
TEST(MainReader, ResetsAndReleasesHappenAtTheirPlacesInEveryArchive) {
  // before holds non-default values in every field that is reset or released, so each reset shows
  // as a change.
  ChartState before = variedChart(71);
  before.Property3329 = 9;
  before.CustomGridNumbersX = before.CustomGridNumbersTX = 1;
  for (int axis = 0; axis < 16; ++axis) {
    before.CustomGridNumbersY[axis] = before.CustomGridNumbersRY[axis] = 2;
    before.Property3699[axis] = before.Property3700[axis] = 3;
    intAt(before, KV527_ATTR(GraphBmpHandle), axis) = 40 + axis;
  }
  intAt(before, KV527_ATTR(DeskBmpHandle)) = 5;

  const ChartState source = variedChart(72);
  const Bytes current = store(source);
  const auto spans = elementSpans(current);
  // Both cut archives end just before an element, inside loop L6 and inside loop L18. Their loads
  // fail, but resets at places already passed must still be made.
  const Bytes cutIn3024(current.begin(), current.begin() + spanOf(spans, 400, 7).offset);
  const Bytes cutIn6023(current.begin(), current.begin() + spanOf(spans, 700, 2).offset);

  struct Case {
    const char* what;
    Bytes archive;
    bool ok;
    bool reset3329, resetGridNumbers, reset3699, releaseDesk, releaseAxes0to5, releaseAxes6to15;
  };
  // The complete older archives, 3011 and 6016, get all three resets although they end before
  // gates 3024 and 6023. The cut archives get only the resets whose places they passed, and the
  // untagged archive gets none. Axes 6 to 15 are released only where loop L13's segment is
  // present.
  const Case cases[] = {
      {"current", current, true, true, true, true, true, true, true},
      {"untagged", olderArchive(source, 0, false), true, false, false, false, false, false, false},
      {"version 3011, before the bitmaps", olderArchive(source, 3011), true, true, true, true, false, false,
       false},
      {"version 6016, bitmaps of axes 0 to 5 only", olderArchive(source, 6016), true, true, true, true, true,
       true, false},
      {"cut in table 7 of loop L6", cutIn3024, false, true, false, false, false, false, false},
      {"cut in loop L18", cutIn6023, false, true, true, false, true, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ChartState c = before;
    ASSERT_EQ(load(c, k.archive.data(), k.archive.size()), k.ok);
    // Property3328 is -1 after every load, the untagged one included.
    EXPECT_EQ(c.Property3328, -1);
    EXPECT_EQ(c.Property3329, k.reset3329 ? -1 : 9);
    const int grid = k.resetGridNumbers ? 0 : 1, gridAxis = k.resetGridNumbers ? 0 : 2;
    EXPECT_EQ(c.CustomGridNumbersX, grid);
    EXPECT_EQ(c.CustomGridNumbersTX, grid);
    for (int axis = 0; axis < 16; ++axis) {
      SCOPED_TRACE("axis " + std::to_string(axis));
      EXPECT_EQ(c.CustomGridNumbersY[axis], gridAxis);
      EXPECT_EQ(c.CustomGridNumbersRY[axis], gridAxis);
      const int p = k.reset3699 && axis < 6 ? 0 : 3;  // axes 6 to 15 are never reset
      EXPECT_EQ(c.Property3699[axis], p);
      EXPECT_EQ(c.Property3700[axis], p);
      const bool released = axis < 6 ? k.releaseAxes0to5 : k.releaseAxes6to15;
      EXPECT_EQ(intAt(c, KV527_ATTR(GraphBmpHandle), axis), released ? 0 : 40 + axis);
      // A released axis holds the source's file name, read before the handle is released.
      if (released) {
        EXPECT_EQ(c.at<std::u16string>(KV527_ATTR(GraphBmpFilename), axis),
                  source.at<std::u16string>(KV527_ATTR(GraphBmpFilename), axis));
      }
    }
    EXPECT_EQ(intAt(c, KV527_ATTR(DeskBmpHandle)), k.releaseDesk ? 0 : 5);
  }
}
