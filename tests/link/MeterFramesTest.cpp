// Frame layouts, the checksum, the decoding of a live frame's values and status bits, and cutting
// frames out of received bytes.
#include <gtest/gtest.h>

#include <ostream>

#include "FakeComPort.h"
#include "LinkTestBench.h"
#include "MeterFrames.h"

// A command frame is ten bytes: the start byte 0x02, the command letter as its ASCII code ('K' is
// 0x4B, 'a' is 0x61), seven zero parameter bytes and the end byte 0x03.
TEST(CommandFrame, LetterBetweenStartAndEndWithZeroParameters) {
  const TCommandFrame k = TCommandFrame::Command('K');
  EXPECT_EQ(ToHex(Bytes(k.Bytes.begin(), k.Bytes.end())), "02 4B 00 00 00 00 00 00 00 03");
  const TCommandFrame a = TCommandFrame::Command('a');
  EXPECT_EQ(ToHex(Bytes(a.Bytes.begin(), a.Bytes.end())), "02 61 00 00 00 00 00 00 00 03");
}

// FromBytes reads bytes 1 and 2 as the status bytes and bytes 3-4, 5-6 and 7-8 as big-endian
// 16-bit values: 01 F4 gives 500 and FF 38 gives 65336, so a value stays unsigned here and any
// sign has to come from the status bits.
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
  // The sum 0x1F7 of the payload bytes is cut to its low byte, 0xF7, which is what byte 9 carries.
  EXPECT_EQ(MeterFrameChecksum(good.data()), 0xF7);
  // For the 11-byte form ChecksumOk compares the computed sum with byte 9, so the same frame with
  // F8 there is refused.
  EXPECT_TRUE(MeterFrameChecksumOk(good.data(), 11));
  const Bytes bad = Hex("02 FF FF F9 00 00 00 00 00 F8 03");
  EXPECT_FALSE(MeterFrameChecksumOk(bad.data(), 11));
  // The 10-byte form has no checksum: byte 9 is its end byte.
  EXPECT_TRUE(MeterFrameChecksumOk(Hex("02 FF FF F9 00 00 00 00 00 03").data(), 10));
}

// Only version 100 selects the 10-byte live frame; every other value checked here, 0 and 101
// included, gives the 11-byte form.
TEST(MeterFrame, LengthFollowsTheProtocolVersion) {
  EXPECT_EQ(LiveFrameLength(100), 10u);
  EXPECT_EQ(LiveFrameLength(200), 11u);
  EXPECT_EQ(LiveFrameLength(0), 11u);
  EXPECT_EQ(LiveFrameLength(101), 11u);
}

namespace {

// ---- Decoding the live frame's values
// ----------------------------------------------------------------------------------------

struct ValueCase {
  // Becomes the suffix of the generated test name.
  const char* name;
  char channel;  // 'h' %RH, 't' temperature, 'd' dew point
  // The unsigned field from the frame, in tenths: 999 reads as 99.9.
  uint16_t raw;
  bool negative;
  bool rhOverload, tOverload;  // earlier flags, for the dew point
  // Expected decoded value with its sign applied; 999.9 stands for overload throughout the table.
  double value;
  // Expected flags; no row of the table sets both.
  bool overload, outOfRange;
};

class ValueDecoding : public ::testing::TestWithParam<ValueCase> {};

// Each case calls only the decoder for its channel, so the humidity decoder is handed no sign and
// no earlier overload flags.
TEST_P(ValueDecoding, LimitsSignsAndOverload) {
  const ValueCase& c = GetParam();
  TLiveChannel r;
  if (c.channel == 'h') r = HumidityReading(c.raw);
  if (c.channel == 't') r = TemperatureReading(c.raw, c.negative);
  if (c.channel == 'd') r = DewPointReading(c.raw, c.negative, c.rhOverload, c.tOverload);
  EXPECT_DOUBLE_EQ(r.Value, c.value);
  EXPECT_EQ(r.Overload, c.overload);
  EXPECT_EQ(r.OutOfRange, c.outOfRange);
  // Humidity never reports a negative; for the other channels Negative keeps the sign passed in,
  // even when an overload shows 999.9 without it.
  EXPECT_EQ(r.Negative, c.channel == 'h' ? false : c.negative);
}

// Worked limits: humidity 999 is in range and 1000 (100.0) is out of range up to 50000, while
// 50001 is overload; temperature holds from -25.0 to 220.0; the dew point checks its range on the
// magnitude, so 2201 with a sign is -220.1 and out of range, and it becomes overload when its own
// raw value is 50001 or either earlier channel was overloaded.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueDecoding,
    ::testing::Values(
        ValueCase{"Rh999Is99_9", 'h', 999, false, false, false, 99.9, false, false},
        ValueCase{"Rh1000IsOutOfRange", 'h', 1000, false, false, false, 100.0, false, true},
        ValueCase{"Rh50000IsOutOfRangeNotOverload", 'h', 50000, false, false, false, 5000.0, false, true},
        ValueCase{"Rh50001IsOverload", 'h', 50001, false, false, false, 999.9, true, false},
        ValueCase{"TempMinus25_0InRange", 't', 250, true, false, false, -25.0, false, false},
        ValueCase{"TempMinus25_1OutOfRange", 't', 251, true, false, false, -25.1, false, true},
        ValueCase{"Temp220_0InRange", 't', 2200, false, false, false, 220.0, false, false},
        ValueCase{"Temp220_1OutOfRange", 't', 2201, false, false, false, 220.1, false, true},
        ValueCase{"TempOverloadHasNoSign", 't', 65535, true, false, false, 999.9, true, false},
        ValueCase{"DewNegative", 'd', 32, true, false, false, -3.2, false, false},
        ValueCase{"DewRangeOnMagnitude", 'd', 2201, true, false, false, -220.1, false, true},
        ValueCase{"DewOverloadIgnoresSign", 'd', 50001, true, false, false, 999.9, true, false},
        ValueCase{"DewOverloadFromHumidity", 'd', 100, false, true, false, 999.9, true, false},
        ValueCase{"DewOverloadFromTemperature", 'd', 100, true, false, true, 999.9, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

TEST(StatusBits, EachBitOfBothStatusBytes) {
  TMeterStatus s;
  s.RecFlashing = true;  // not a field of status byte 1: kept
  // Every bit but 0x08 is set: all six flags come on and MaxMinMode takes the low two bits, 3.
  DecodeStatus1Bits(0x03 | 0x04 | 0x10 | 0x20 | 0x40 | 0x80, s);
  EXPECT_EQ(s.MaxMinMode, 3);
  EXPECT_TRUE(s.Hold && s.Celsius && s.RecOn && s.DewMode && s.AutoOff && s.LowBattery && s.RecFlashing);
  // Only 0x08 and the mode bits 0x02 are set, and every flag goes off, so 0x08 sets none of them
  // and each call rewrites the flags rather than adding to them.
  DecodeStatus1Bits(0x08 | 0x02, s);
  EXPECT_EQ(s.MaxMinMode, 2);
  EXPECT_FALSE(s.Hold || s.Celsius || s.RecOn || s.DewMode || s.AutoOff || s.LowBattery);

  TLiveReading r;
  // Bits 0x01, 0x20 and 0x80 together set the three flags of the reading.
  DecodeStatus2Bits(0x01 | 0x20 | 0x80, r);
  EXPECT_TRUE(r.Status.RecFlashing && r.Temperature.Negative && r.DewPoint.Negative);
  // 0x5E holds every other bit, and decoding it clears all three flags again.
  DecodeStatus2Bits(0x5E, r);  // the other bits mean nothing
  EXPECT_FALSE(r.Status.RecFlashing || r.Temperature.Negative || r.DewPoint.Negative);
}

namespace {
struct CutCase {
  const char* name;
  // Live frame length under test, 10 or 11 bytes.
  size_t length;
  std::vector<Bytes> chunks;    // appended one after the other, cutting after each
  std::vector<Bytes> frames;    // every frame taken, in order
  std::vector<bool> checksums;  // their checksum results
  Bytes rest;                   // what the buffer keeps at the end
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

// The cases spell out the cutter's rules: bytes before a start byte are dropped once a frame's
// length is buffered, a start byte without the end byte at the frame's last position is skipped
// alone, a bad checksum still yields a frame, a buffer with no start byte is emptied, and a frame
// cut in the 10-byte form leaves any trailing byte behind, as the final case leaves 03.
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
    // Appending and cutting after each chunk mirrors one receive event at a time, so a frame split
    // over two chunks comes out only after the second.
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    CutFrames(buffer, c.length, [&](const TCutFrame& f) {
      // Only the first `length` bytes belong to the frame, which matters for the 10-byte form.
      frames.emplace_back(f.Bytes.begin(), f.Bytes.begin() + static_cast<std::ptrdiff_t>(c.length));
      checksums.push_back(f.ChecksumOk);
      return FrameUse::Taken;
    });
    // Whatever arrives, the cutter never leaves a whole frame's worth of bytes behind.
    EXPECT_LT(buffer.size(), c.length);
  }
  ASSERT_EQ(frames.size(), c.frames.size());
  // Comparing hex strings makes a failure print readable bytes.
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(ToHex(frames[i]), ToHex(c.frames[i])) << "frame " << i;
  EXPECT_EQ(checksums, c.checksums);
  EXPECT_EQ(ToHex(buffer), ToHex(c.rest));
}

INSTANTIATE_TEST_SUITE_P(Cases, CutFramesTest, ::testing::ValuesIn(CutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Returning Kept makes CutFrames offer the same frame again within the same call; here the first
// offer of A is kept, the second taken, then B follows, and the leading FF is dropped on the way.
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

// SeekFrame only positions the buffer on a frame: one byte short, it finds nothing and removes
// nothing.
TEST(CutFrames, NothingIsTakenFromABufferShorterThanAFrame) {
  std::vector<uint8_t> buffer = Bytes(kFrameA.begin(), kFrameA.end() - 1);
  EXPECT_FALSE(SeekFrame(buffer, 11));
  EXPECT_EQ(buffer.size(), 10u);
  // A frame found by SeekFrame is left where it stands.
  buffer.push_back(kFrameEnd);
  EXPECT_TRUE(SeekFrame(buffer, 11));
  EXPECT_EQ(ToHex(buffer), ToHex(kFrameA));
}
