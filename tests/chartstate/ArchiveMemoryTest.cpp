// Reading takes memory in proportion to what the archive holds, not to what it claims: a string
// array of millions of strings of one or a few bytes each, in a 10 MB archive, is read within
// eight times the archive's size, and every string comes back as stored.
#include <gtest/gtest.h>

#include <algorithm>

#include "Archive.h"
#include "ChartFixtures.h"
#include "HeapCount.h"

using namespace kv527::chartstate;
using namespace kv527::chartstate::test;

namespace {

constexpr size_t kArchiveBytes = 10u << 20;

struct CrowdCase {
  const char* name;
  Bytes oneString;          // one string as the archive holds it
  std::u16string expected;  // and as it reads
};

// A stored fresh chart whose point labels are as many copies of `oneString` as fill the archive.
Bytes CrowdedArchive(const Bytes& oneString, size_t* count) {
  const Bytes plain = store(ChartState());
  const auto spans = elementSpans(plain);
  const auto labels = std::find_if(spans.begin(), spans.end(),
                                   [](const ElementSpan& s) { return s.field->enc == Enc::StringArray; });
  *count = kArchiveBytes / oneString.size();
  Bytes archive(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(labels->offset));
  archive = archive + le32(static_cast<uint32_t>(*count));
  archive.reserve(archive.size() + kArchiveBytes + plain.size());
  for (size_t i = 0; i < *count; ++i) archive.insert(archive.end(), oneString.begin(), oneString.end());
  // The array's old count, display count and prefix: only the count is replaced.
  archive.insert(archive.end(), plain.begin() + static_cast<std::ptrdiff_t>(labels->offset) + 4, plain.end());
  return archive;
}

TEST(ArchiveMemory, ACrowdedStringArrayIsReadWithinEightTimesTheArchiveAndComesBackWhole) {
  const CrowdCase cases[] = {
      {"empty", {0x00}, u""},
      {"one_8bit_character", {0x01, 0x80}, u"\u20AC"},
      {"one_wide_character", {0xFF, 0xFE, 0xFF, 0x01, 0x3A, 0xD8}, u"\xD83A"},  // a lone surrogate
  };
  for (const CrowdCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t count = 0;
    const Bytes archive = CrowdedArchive(c.oneString, &count);
    ChartState chart;
    bool loaded = false;
    const auto peak = PeakHeapDuring([&] { loaded = load(chart, archive.data(), archive.size()); });
    ASSERT_TRUE(loaded);
    if (peak) {
      EXPECT_LE(*peak, 8 * archive.size() + (1u << 20)) << "peak heap " << *peak << " for " << archive.size();
    }
    const StringList& labels = chart.PointLabels().items;
    ASSERT_EQ(labels.size(), count);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), std::u16string_view(c.expected)),
              static_cast<std::ptrdiff_t>(count));
    EXPECT_EQ(chart.PointLabels().labelPrefix, u"");
  }
}

TEST(ArchiveMemory, StoreLoadStoreOfACrowdedArrayIsStable) {
  size_t count = 0;
  const Bytes crowded = CrowdedArchive({0x02, 'a', 'b'}, &count);
  ChartState first;
  ASSERT_TRUE(load(first, crowded.data(), crowded.size()));
  const Bytes stored = store(first);
  ChartState second;
  ASSERT_TRUE(load(second, stored.data(), stored.size()));
  EXPECT_TRUE(second.PointLabels() == first.PointLabels());
  EXPECT_TRUE(store(second) == stored);
}

// The list's own edits, as the chart's set-up and customization use them.
TEST(StringListTest, EditsKeepEveryOtherString) {
  StringList list{u"a", u"", u"ccc"};
  list.set(1, u"bb");
  list.set(0, u"");
  list.resize(5);
  list.set(4, u"e");
  EXPECT_TRUE(list == (StringList{u"", u"bb", u"ccc", u"", u"e"}));
  list.resize(2);
  list.push_back(u"x");
  EXPECT_TRUE(list == (StringList{u"", u"bb", u"x"}));
  EXPECT_FALSE(list == (StringList{u"", u"b", u"bx"})) << "the same characters split differently";
}

}  // namespace
