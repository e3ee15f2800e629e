// Frame layouts, the checksum, and cutting frames out of received bytes.
#include <gtest/gtest.h>

#include <ostream>

#include "FakeComPort.h"
#include "LinkTestBench.h"
#include "MeterFrames.h"

TEST(CommandFrame, LetterBetweenStartAndEndWithZeroParameters) {
  const TCommandFrame k = TCommandFrame::Command('K');
  EXPECT_EQ(ToHex(Bytes(k.Bytes.begin(), k.Bytes.end())), "02 4B 00 00 00 00 00 00 00 03");
  const TCommandFrame a = TCommandFrame::Command('a');
  EXPECT_EQ(ToHex(Bytes(a.Bytes.begin(), a.Bytes.end())), "02 61 00 00 00 00 00 00 00 03");
}

TEST(MeterFrame, FieldsAreBigEndianTenths) {
  const Bytes f = Hex("02 81 42 01 F4 FF 38 00 7B 00 03");
  const TMeterFrame m = TMeterFrame::FromBytes(f.data());
  EXPECT_EQ(m.Status1, 0x81);
  EXPECT_EQ(m.Status2, 0x42);
  EXPECT_EQ(m.Value1, 500);
  EXPECT_EQ(m.Value2, 65336);
  EXPECT_EQ(m.Value3, 123);
}

TEST(MeterFrame, ChecksumKeepsTheLowByteOfTheSum) {
  // 0xFF + 0xFF + 0xF9 = 0x1F7: only 0xF7 travels.
  const Bytes good = Hex("02 FF FF F9 00 00 00 00 00 F7 03");
  EXPECT_EQ(MeterFrameChecksum(good.data()), 0xF7);
  EXPECT_TRUE(MeterFrameChecksumOk(good.data(), 11));
  const Bytes bad = Hex("02 FF FF F9 00 00 00 00 00 F8 03");
  EXPECT_FALSE(MeterFrameChecksumOk(bad.data(), 11));
  // The 10-byte form has no checksum: byte 9 is its end byte.
  EXPECT_TRUE(MeterFrameChecksumOk(Hex("02 FF FF F9 00 00 00 00 00 03").data(), 10));
}

TEST(MeterFrame, LengthFollowsTheProtocolVersion) {
  EXPECT_EQ(LiveFrameLength(100), 10u);
  EXPECT_EQ(LiveFrameLength(200), 11u);
  EXPECT_EQ(LiveFrameLength(0), 11u);
  EXPECT_EQ(LiveFrameLength(101), 11u);
}

namespace {
struct CutCase {
  const char* name;
  size_t length;
  std::vector<Bytes> chunks;    // appended one after the other, cutting after each
  std::vector<Bytes> frames;    // every frame taken, in order
  std::vector<bool> checksums;  // their checksum results
  Bytes rest;                   // what the buffer keeps at the end
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

std::vector<CutCase> CutCases() {
  return {
      {"JunkThenFrame", 11, {Concat({Hex("FF 00 41 03"), kFrameA})}, {kFrameA}, {true}, {}},
      {"TwoFramesInOneChunk", 11, {Concat({kFrameA, kFrameB})}, {kFrameA, kFrameB}, {true, true}, {}},
      {"FrameSplitOverTwoChunks",
       11,
       {Bytes(kFrameA.begin(), kFrameA.begin() + 6), Bytes(kFrameA.begin() + 6, kFrameA.end())},
       {kFrameA},
       {true},
       {}},
      // A start byte among value bytes: 02 whose byte 10 is not 03 costs that one byte only.
      {"StartByteWithoutEndByteIsPassedOver", 11, {Concat({Hex("02"), kFrameA})}, {kFrameA}, {true}, {}},
      {"WrongChecksumIsStillAFrame", 11, {kBadSum}, {kBadSum}, {false}, {}},
      {"NoStartByteEmptiesAFullBuffer", 11, {Hex("41 42 43 44 45 46 47 48 49 4A 4B 4C")}, {}, {}, {}},
      {"PartialFrameKeptFromItsStart",
       11,
       {Concat({Hex("55 66 77 88"), Bytes(kFrameA.begin(), kFrameA.begin() + 7)})},
       {},
       {},
       Bytes(kFrameA.begin(), kFrameA.begin() + 7)},
      // Junk is only looked at once a whole frame's worth of bytes is there.
      {"ShortBufferIsLeftAsItIs", 11, {Hex("55 66 02 01")}, {}, {}, Hex("55 66 02 01")},
      {"ShortFormFrames", 10, {Concat({kShortA, kShortA})}, {kShortA, kShortA}, {true, true}, {}},
      // In the 10-byte form an 11-byte frame counts only when its byte 9 happens to be 0x03.
      {"LongFrameInShortFormIsDropped", 10, {Hex("02 01 00 01 C8 00 E7 00 70 21 03")}, {}, {}, {}},
      {"LongFrameInShortFormWithEndByteAtNine",
       10,
       {Hex("02 01 01 00 00 00 00 00 00 03 03")},
       {Hex("02 01 01 00 00 00 00 00 00 03")},
       {true},
       Hex("03")},
  };
}

class CutFramesTest : public ::testing::TestWithParam<CutCase> {};
}  // namespace

TEST_P(CutFramesTest, TakesFramesAndKeepsTheRest) {
  const CutCase& c = GetParam();
  std::vector<uint8_t> buffer;
  std::vector<Bytes> frames;
  std::vector<bool> checksums;
  for (const Bytes& chunk : c.chunks) {
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    CutFrames(buffer, c.length, [&](const TCutFrame& f) {
      frames.emplace_back(f.Bytes.begin(), f.Bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
      checksums.push_back(f.ChecksumOk);
      return FrameUse::Taken;
    });
    EXPECT_LT(buffer.size(), c.length);
  }
  ASSERT_EQ(frames.size(), c.frames.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(ToHex(frames[i]), ToHex(c.frames[i])) << "frame " << i;
  EXPECT_EQ(checksums, c.checksums);
  EXPECT_EQ(ToHex(buffer), ToHex(c.rest));
}

INSTANTIATE_TEST_SUITE_P(Cases, CutFramesTest, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CutFrames, AKeptFrameIsShownAgainUntilItIsTaken) {
  std::vector<uint8_t> buffer = Concat({Hex("FF"), kFrameA, kFrameB});
  std::vector<std::string> shown;
  CutFrames(buffer, 11, [&](const TCutFrame& f) {
    shown.push_back(ToHex(Bytes(f.Bytes.begin(), f.Bytes.end())));
    return shown.size() == 1 ? FrameUse::Kept : FrameUse::Taken;
  });
  EXPECT_EQ(shown, (std::vector<std::string>{ToHex(kFrameA), ToHex(kFrameA), ToHex(kFrameB)}));
  EXPECT_TRUE(buffer.empty());
}

TEST(CutFrames, NothingIsTakenFromABufferShorterThanAFrame) {
  std::vector<uint8_t> buffer = Bytes(kFrameA.begin(), kFrameA.end() - 1);
  EXPECT_FALSE(SeekFrame(buffer, 11));
  EXPECT_EQ(buffer.size(), 10u);
  // A frame found by SeekFrame is left where it stands.
  buffer.push_back(kFrameEnd);
  EXPECT_TRUE(SeekFrame(buffer, 11));
  EXPECT_EQ(ToHex(buffer), ToHex(kFrameA));
}
