// PEstore and PEload over memory blocks: results, debug codes and their failure paths.
#include <gtest/gtest.h>

#include <cstring>

#include "Archive.h"
#include "ChartApi.h"
#include "ChartFixtures.h"

using namespace kv527::chartstate;
using namespace kv527::chartstate::test;

namespace {
// Fixture that records the code of every debug message the library reports during a test, so a
// test can compare the exact sequence of codes against what its calls should emit.
class ChartApi : public ::testing::Test {
 protected:
  // The handler keeps only the code and drops the message text. It captures this, so TearDown must
  // clear it before the fixture and its vector are destroyed.
  void SetUp() override {
    setDebugOutputHandler([this](int code, const std::string&) { codes.push_back(code); });
  }
  void TearDown() override { setDebugOutputHandler(nullptr); }
  std::vector<int> codes;
};

// Locks the block for its pointer, copies globalSize bytes and unlocks again, so each lock is
// paired with an unlock.
std::vector<uint8_t> blockBytes(BlockHandle b) {
  const uint8_t* p = globalLock(b);
  std::vector<uint8_t> out(p, p + globalSize(b));
  globalUnlock(b);
  return out;
}
}  // namespace

// Incoming lengths up to 0xFFFF succeed and 0x10000 or more fail. On success the length becomes
// the block's size and the block holds exactly store()'s bytes. On failure the block is set to
// nullptr and the length is left as passed.
TEST_F(ChartApi, StoreAcceptsIncomingLengthsUpTo0xFFFF) {
  ChartState chart = variedChart(1);
  RegisteredChart reg(chart);
  const struct {
    uint32_t incoming;
    int32_t result;
  } cases[] = {{0, 1}, {0xFFFF, 1}, {0x10000, 0}, {0xFFFFFFFF, 0}};
  for (const auto& c : cases) {
    codes.clear();
    // PEstore must set the block on every path, so it starts non-null to show that the value is
    // overwritten.
    BlockHandle block = reinterpret_cast<BlockHandle>(uintptr_t{0x1234});  // stale garbage
    uint32_t length = c.incoming;
    EXPECT_EQ(PEstore(reg.handle(), &block, &length), c.result) << c.incoming;
    // A successful store hands the new block to the caller, hence the globalFree at the end of
    // this branch.
    if (c.result) {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(length, globalSize(block));
      EXPECT_EQ(blockBytes(block), store(chart));
      EXPECT_TRUE(codes.empty());
      globalFree(block);
    } else {
      EXPECT_EQ(block, nullptr);
      EXPECT_EQ(length, c.incoming);
      EXPECT_EQ(codes, std::vector<int>{kStoreBadArguments});
    }
  }
}

// Codes come in call order: a null block or length address gives kStoreBadArguments; a handle that
// names no chart gives kNoSuchChart; a null address or null block given to PEload gives
// kLoadNoBlock.
TEST_F(ChartApi, MissingAddressesAndUnknownChartsFailWithTheirCodes) {
  ChartState chart;
  RegisteredChart reg(chart);
  BlockHandle block = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(PEstore(reg.handle(), nullptr, &length), 0);
  EXPECT_EQ(PEstore(reg.handle(), &block, nullptr), 0);
  EXPECT_EQ(PEstore(reg.handle() + 1000, &block, &length), 0);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(PEload(reg.handle(), nullptr), 0);
  // block is still nullptr here, because the failed stores above left it so.
  EXPECT_EQ(PEload(reg.handle(), &block), 0);  // no block
  // A real 20-byte block, so that the unknown-handle call fails on the chart lookup rather than on
  // the block check.
  BlockHandle some = globalAlloc(20);
  EXPECT_EQ(PEload(reg.handle() + 1000, &some), 0);
  globalFree(some);
  EXPECT_EQ(codes, (std::vector<int>{kStoreBadArguments, kStoreBadArguments, kNoSuchChart, kLoadNoBlock,
                                     kLoadNoBlock, kNoSuchChart}));
}

TEST_F(ChartApi, StoredBlockLoadsIntoAnotherChartAndStaysTheCallers) {
  ChartState from = variedChart(3), into = variedChart(4);
  RegisteredChart a(from), b(into);
  BlockHandle block = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(PEstore(a.handle(), &block, &length), 1);
  // A larger block (as an allocator rounds up) with bytes after the archive loads like the archive.
  BlockHandle bigger = globalAlloc(length + 333);
  std::memcpy(globalLock(bigger), globalLock(block), length);
  std::memset(globalLock(bigger) + length, 0x5A, 333);
  // bigger was locked twice above and block once, so there are three unlocks here.
  globalUnlock(bigger), globalUnlock(bigger), globalUnlock(block);
  EXPECT_EQ(PEload(b.handle(), &bigger), 1);
  EXPECT_EQ(globalSize(bigger), length + 333u);  // untouched, still ours to free
  // reference starts from the same seed as into and loads only the exact-length bytes. If PEload
  // treated the 333 trailing bytes as data, store(into) would differ from store(reference).
  ChartState reference = variedChart(4);
  ASSERT_TRUE(load(reference, globalLock(block), length));
  globalUnlock(block);
  EXPECT_EQ(store(into), store(reference));
  globalFree(bigger);
  globalFree(block);
}

// A half-length archive makes PEload return 0, yet the fields read before the cut stay in the
// chart and no debug code is reported. A zero-length block fails as well.
TEST_F(ChartApi, LoadOfAnUnreadableBlockFailsAndLeavesThePartLoaded) {
  ChartState into = variedChart(5);
  RegisteredChart reg(into);
  const std::vector<uint8_t> archive = store(variedChart(6));
  BlockHandle cut = globalAlloc(archive.size() / 2);
  std::memcpy(globalLock(cut), archive.data(), archive.size() / 2);
  globalUnlock(cut);
  // Cleared first, so the 1 seen after the failed load shows that the load set it.
  into.Property2905 = 0;
  EXPECT_EQ(PEload(reg.handle(), &cut), 0);
  EXPECT_EQ(into.Property2905, 1);
  EXPECT_TRUE(sameValue(into.YData(), variedChart(6).YData()));  // root block field 2, well before the cut
  EXPECT_TRUE(codes.empty());
  BlockHandle empty = globalAlloc(0);  // a container whose length is 0
  EXPECT_EQ(PEload(reg.handle(), &empty), 0);
  globalFree(empty);
  globalFree(cut);
}
