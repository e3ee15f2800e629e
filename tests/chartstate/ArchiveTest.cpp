// Whole archives: header forms, where fields land, round trips, cut and over-long archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Archive.h"
#include "ArchiveCodec.h"
#include "ChartFixtures.h"
#include "ChartLayout.h"

using namespace kv527::chartstate;
using namespace kv527::chartstate::test;

namespace {

// Fields that do not come back as written: those the reader drops (the cursors, the bitmap handles,
// ReservedZero) and those it clamps.
bool readerAdjusts(const FieldDesc& f) {
  return f.block == Block::Main && (f.flags & (DROP | CLAMP_0_300)) != 0;
}

enum Expect { Skip, FromArchive, KeptFromChart };

// Element by element, after a load of `from` into a chart that held `before`: pick says whether an
// element must equal `from`'s, `before`'s, or is checked elsewhere.
template <class Pick>
void expectElements(const ChartState& after, const ChartState& from, const ChartState& before, Pick pick) {
  const auto a = allElements(after), f = allElements(from), b = allElements(before);
  for (size_t i = 0; i < a.size(); ++i) {
    const Expect e = pick(*a[i].field);
    if (e == Skip) continue;
    const bool fromArchive = e == FromArchive;
    const Value& want = fromArchive ? *f[i].value : *b[i].value;
    EXPECT_TRUE(sameValue(*a[i].value, want))
        << (a[i].field->block == Block::Root ? "root" : "main") << " field " << a[i].field->number
        << " index " << a[i].index
        << (fromArchive ? " should come from the archive" : " should keep the chart's value");
  }
}

}  // namespace

TEST(ArchiveHeader, StoreStartsWithTheCurrentTagAndVersion7015) {
  const Bytes a = store(variedChart(1));
  const Bytes head = {0xb0, 0x8c, 0x6d, 0xea, 0x0e, 0x95, 0xd2, 0x11, 0xa0, 0x44,
                      0x00, 0xa0, 0xcc, 0x23, 0x20, 0xf5, 0x67, 0x1b, 0x00, 0x00};
  ASSERT_GT(a.size(), head.size());
  EXPECT_EQ(slice(a, 0, 20), head);
}

TEST(ArchiveHeader, EmptyTagLoadsAndChangesOnlyTheRedrawState) {
  Bytes empty(kArchiveTagEmpty, kArchiveTagEmpty + 16);
  empty.insert(empty.end(), {0x12, 0x34, 0x56, 0x78});
  for (const Bytes& block : {empty, [&] {
                               Bytes b = empty;  // whatever follows the header is never read
                               b.insert(b.end(), 50, 0xEE);
                               return b;
                             }()}) {
    ChartState chart = variedChart(4);
    chart.Property2905 = 0;
    chart.Property3328 = 77;
    const Bytes before = store(chart);
    const LoadResult r = loadArchive(chart, block.data(), block.size());
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.kind, ArchiveKind::Empty);
    EXPECT_EQ(r.bytesRead, 20u);
    EXPECT_EQ(store(chart), before);
    EXPECT_EQ(chart.Property2905, 1);
    EXPECT_EQ(chart.Property3328, -1);
  }
}

TEST(ArchiveHeader, UntaggedArchiveIsReadFromOffsetZeroWithSixteenBitCountsUpToField206) {
  const ChartState source = variedChart(5);
  const Bytes untagged = olderArchive(source, 0, /*tagged=*/false);
  ASSERT_NE(std::memcmp(untagged.data(), kArchiveTagCurrent, 16), 0);
  // The first element is XData's 16-bit count.
  ASSERT_EQ(untagged[0] | untagged[1] << 8, static_cast<int>(source.XData().size()));

  const ChartState before = variedChart(6);
  ChartState chart = before;
  const LoadResult r = loadArchive(chart, untagged.data(), untagged.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.kind, ArchiveKind::Untagged);
  EXPECT_EQ(r.bytesRead, untagged.size());
  // Fields 207 on, the cursor fields included, keep the chart's values.
  expectElements(chart, source, before, [](const FieldDesc& f) {
    return f.block == Block::Root || f.number <= 206 ? FromArchive : KeptFromChart;
  });
}

TEST(ArchiveHeader, TaggedVersionOneHoldsTheRootBlockOnly) {
  const ChartState source = variedChart(7);
  const Bytes archive = olderArchive(source, 1);
  const ChartState before = variedChart(8);
  ChartState chart = before;
  const LoadResult r = loadArchive(chart, archive.data(), archive.size());
  ASSERT_TRUE(r.ok) << r.error;
  expectElements(chart, source, before,
                 [](const FieldDesc& f) { return f.block == Block::Root ? FromArchive : KeptFromChart; });
}

TEST(ArchiveHeader, ArchivesShorterThanTheHeaderAreUntagged) {
  // The tag alone is no header; read as a root block, its first count is negative.
  const Bytes shortTag(kArchiveTagCurrent, kArchiveTagCurrent + 16);
  ChartState chart;
  const LoadResult r = loadArchive(chart, shortTag.data(), shortTag.size());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.kind, ArchiveKind::Untagged);
  const Bytes nothing;
  EXPECT_FALSE(load(chart, nothing.data(), 0));
}

TEST(ArchiveLayout, RootBlockOfAnEmptyChartFollowsItsComposition) {
  // 110 int32, 10 empty strings, 2 floats, 12 empty numeric arrays, 6 empty string arrays with trailer.
  const size_t rootSize = 110 * 4 + 10 * 4 + 2 * 4 + 12 * 4 + 6 * (4 + 4 + 4);
  const Bytes a = store(ChartState{});
  const auto spans = elementSpans(a);
  const auto firstMain =
      std::find_if(spans.begin(), spans.end(), [](auto& s) { return s.field->block == Block::Main; });
  ASSERT_NE(firstMain, spans.end());
  EXPECT_EQ(firstMain->offset - 20, rootSize);
  EXPECT_EQ(slice(a, 20, 12), Bytes(12, 0));  // XData, YData, ZData: three zero counts
}

TEST(ArchiveLayout, PropertiesLandAtTheirFieldsPlaces) {
  // Offsets worked out by hand for an otherwise empty chart: header 20; root block 608 bytes; main
  // fields 1-15 take 60 bytes; each axis of loop L1 takes 204 (25 int32, 2 strings, 12 doubles).
  // Each text set below lengthens everything after it by two bytes per code unit.
  ChartState c;
  c.setMainTitle(u"Hi");  // +4 from here on
  c.setFloat(KV527_ATTR(FontSizeGlobalCntl), 0, 1.0f);
  c.setYAxisColor(0, static_cast<int32_t>(0xFF0000FF));
  c.setYAxisLabel(2, u"Y");  // +2 more
  c.setXAxisLabel(u"Time");  // +8 more
  c.setNullDataValueY(999.9);
  const Bytes a = store(c);
  const size_t axis0 = 20 + 608 + 60, afterLoop = axis0 + 6 * 204;
  EXPECT_EQ(slice(a, 148, 8), (Bytes{0xff, 0xfe, 0xff, 0x02, 'H', 0, 'i', 0}));  // root field 33
  EXPECT_EQ(slice(a, 612 + 4, 4), (Bytes{0x00, 0x00, 0x80, 0x3f}));              // root field 137
  EXPECT_EQ(slice(a, axis0 + 188 + 4, 4), (Bytes{0xff, 0x00, 0x00, 0xff}));      // field 51, axis 0
  EXPECT_EQ(slice(a, axis0 + 2 * 204 + 24 + 4, 6),
            (Bytes{0xff, 0xfe, 0xff, 0x01, 'Y', 0}));  // field 22, axis 2
  EXPECT_EQ(slice(a, afterLoop + 16 + 6, 12),
            (Bytes{0xff, 0xfe, 0xff, 0x04, 'T', 0, 'i', 0, 'm', 0, 'e', 0}));  // field 59
  const double nullY = 999.9;
  Bytes want(8);
  std::memcpy(want.data(), &nullY, 8);
  EXPECT_EQ(slice(a, afterLoop + 344 + 14, 8), want);  // field 123
  // And the model finds them where the archive put them.
  EXPECT_EQ(std::get<std::u16string>(c.get(Block::Main, 22, 2)), u"Y");
  EXPECT_EQ(std::get<int32_t>(c.get(Block::Main, 51, 0)), static_cast<int32_t>(0xFF0000FF));
}

TEST(ArchiveLayout, DataValuesAreOrderedBySubsetOrByPoint) {
  // Subset 1, point 1 of 3 subsets and 2 points: element 1 x 3 + 1 point by point, 1 x 2 + 1 subset by
  // subset.
  for (const auto& [subsetByPoint, element] : {std::pair{0, 4}, std::pair{1, 3}}) {
    SCOPED_TRACE("SubsetByPoint " + std::to_string(subsetByPoint));
    ChartState c;
    c.setSubsetByPoint(subsetByPoint);
    c.setSubsets(3);
    c.setPoints(2);
    ASSERT_EQ(c.dataIndex(1, 1), static_cast<size_t>(element));
    c.YData().assign(6, 0.0f);
    c.YData()[c.dataIndex(1, 1)] = 42.5f;
    // Header 20, XData's empty count 4, YData's count 4, then its elements.
    EXPECT_EQ(slice(store(c), 28 + 4 * element, 4), leFloat(42.5f));
  }
}

TEST(ArchiveRoundTrip, EveryFieldComesBackButTheCursorsAndTheSecondStoreIsStable) {
  const ChartState source = variedChart(11);
  const Bytes first = store(source);
  const ChartState before = variedChart(12);
  ChartState loaded = before;
  const LoadResult r = loadArchive(loaded, first.data(), first.size());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.version, kCurrentArchiveVersion);
  EXPECT_EQ(r.bytesRead, first.size());
  expectElements(loaded, source, before,
                 [](const FieldDesc& f) { return readerAdjusts(f) ? Skip : FromArchive; });
  EXPECT_EQ(loaded.ArrowCursor(), 1);
  EXPECT_EQ(loaded.ZoomCursor() | loaded.NoDropCursor() | loaded.HandCursor(), 0);

  const Bytes second = store(loaded);
  // Into a chart like the first one: dropped handles that the reader does not release stay the chart's own.
  ChartState again = variedChart(12);
  ASSERT_TRUE(load(again, second.data(), second.size()));
  EXPECT_EQ(store(again), second);
}

TEST(ArchiveRoundTrip, TrailingBytesAreIgnored) {
  const ChartState source = variedChart(21);
  Bytes block = store(source);
  const size_t length = block.size();
  block.insert(block.end(), 1000, 0xA5);
  ChartState chart = variedChart(22);
  const LoadResult r = loadArchive(chart, block.data(), block.size());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.bytesRead, length);
  ChartState reference = variedChart(22);
  const Bytes exact = store(source);
  ASSERT_TRUE(load(reference, exact.data(), exact.size()));
  EXPECT_EQ(store(chart), store(reference));
}

// The archive is sized before it is written into memory taken once: the size must be the very
// archive that an unsized writer produces, whatever the chart holds.
TEST(ArchiveSize, TheSizeFoundBeforeWritingIsTheArchiveAWriterGrowsToAndNoByteMore) {
  std::vector<ChartState> charts(3);
  charts[1] = variedChart(41);
  charts[2] = variedChart(42);
  ChartState& odd = charts[2];
  // The three longer length forms of a string, records cut short and too long, a big data array.
  odd.setMainTitle(std::u16string(0xFF, u'\u00e9'));
  odd.setSubTitle(std::u16string(0xFFFE, u'x'));
  odd.at<Record>(KV527_ATTR(Property3127)) = Record(5, 0x11);
  odd.at<Record>(KV527_ATTR(ScaleSymbols)) = Record(100, 0x22);
  odd.XDataII().assign(100000, 45000.5);
  odd.SubsetLabels().items = {u"", std::u16string(300, u'y'), u"td"};

  for (const ChartState& chart : charts) {
    ArchiveWriter grown;
    writeArchive(chart, grown);
    const size_t size = storedSize(chart);
    EXPECT_EQ(size, grown.bytes.size());
    EXPECT_EQ(store(chart), grown.bytes);
    // A wrong size is an error, never a write past the memory or a short archive.
    Bytes buffer(size + 1);
    EXPECT_THROW(store(chart, buffer.data(), size - 1), std::logic_error);
    EXPECT_THROW(store(chart, buffer.data(), size + 1), std::logic_error);
  }
}

TEST(ArchiveCut, ACutAnywhereFailsAndKeepsWhatWasReadBeforeIt) {
  const ChartState source = variedChart(31);
  const Bytes a = store(source);
  const auto spans = elementSpans(a);
  const ChartState before = variedChart(32);
  const auto src = allElements(source), old = allElements(before);
  ASSERT_EQ(spans.size(), src.size());  // a full load meets every element, in the model's order

  // Storage slot of each element: fields written twice share one.
  const ChartLayout& layout = ChartLayout::instance();
  std::vector<size_t> slotOf;
  forEachElement(0, kRowCount,
                 [&](size_t r, int index) { slotOf.push_back(layout.base[layout.rowKey[r]] + index); });
  const size_t slotCount = layout.slotEnc.size();

  // Cuts inside and at the last byte of elements all along the archive: of every element when the
  // archive is small, of an even sample of them when it is large.
  const size_t stride = std::max<size_t>(1, spans.size() / 600);
  std::vector<size_t> cuts;
  for (size_t k = 0; k < spans.size(); k += stride) {
    cuts.push_back(spans[k].offset + (spans[k].end - spans[k].offset) / 2);
    cuts.push_back(spans[k].end - 1);
  }
  for (size_t cut : cuts) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    ChartState chart = before;
    ASSERT_FALSE(load(chart, a.data(), cut));
    // Elements wholly before the cut hold the archive's values, those after it the chart's own. Of
    // fields written twice, the last copy read decides.
    std::vector<Expect> expect(slotCount, KeptFromChart);
    for (size_t k = 0; k < spans.size(); ++k) {
      Expect& e = expect[slotOf[k]];
      if (spans[k].end <= cut) e = FromArchive;
      if (spans[k].offset < cut && spans[k].end > cut) e = Skip;
      if (readerAdjusts(*spans[k].field)) e = Skip;
    }
    const auto elements = allElements(chart);
    for (size_t k = 0; k < elements.size(); ++k) {
      const Expect e = expect[slotOf[k]];
      if (e == Skip) continue;
      if (!sameValue(*elements[k].value, e == FromArchive ? *src[k].value : *old[k].value)) {
        ADD_FAILURE() << "field " << elements[k].field->number << " index " << elements[k].index;
        break;
      }
    }
  }
}
