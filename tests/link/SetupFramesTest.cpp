// The set-up commands' frames and the texts made from the meter's replies.
#include <gtest/gtest.h>

#include <ostream>

#include "DateTime.h"
#include "FakeComPort.h"
#include "LocaleTesting.h"
#include "SetupFrames.h"

namespace {
// Turns a frame's bytes into spaced hex text, so each expectation below reads as the frame's bytes
// in order.
std::string HexOf(const TCommandFrame& frame) { return ToHex(Bytes(frame.Bytes.begin(), frame.Bytes.end())); }
}  // namespace

// Each frame is ten bytes: 02, the command letters, zeroes up to eight bytes, then 03. "V" fills
// one byte and leaves seven zeroes.
TEST(SetupFrames, CommandsCarryTheirLettersAndZeroes) {
  const struct {
    const char* letters;
    const char* hex;
  } cases[] = {
      {"rtc", "02 72 74 63 00 00 00 00 00 03"},   {"boot", "02 62 6F 6F 74 00 00 00 00 03"},
      {"erase", "02 65 72 61 73 65 00 00 00 03"}, {"ti", "02 74 69 00 00 00 00 00 00 03"},
      {"Pi", "02 50 69 00 00 00 00 00 00 03"},    {"Qi", "02 51 69 00 00 00 00 00 00 03"},
      {"V", "02 56 00 00 00 00 00 00 00 03"},     {"c", "02 63 00 00 00 00 00 00 00 03"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexOf(LetterFrame(c.letters)), c.hex) << c.letters;
}

// The bytes between 02 and 03 are year-within-century, month, day, hour, minute and second in BCD,
// then two zeroes. 2085 gives 85, and the 999 ms is dropped.
TEST(SetupFrames, ClockValueIsTheComputersTimeInBcdWithoutTheFraction) {
  const struct {
    TDateTime now;
    const char* hex;
  } cases[] = {
      {EncodeDateTime(2024, 3, 5, 14, 7, 9), "02 24 03 05 14 07 09 00 00 03"},
      {EncodeDateTime(2085, 12, 31, 23, 59, 58, 999), "02 85 12 31 23 59 58 00 00 03"},
      {EncodeDateTime(2000, 1, 1), "02 00 01 01 00 00 00 00 00 03"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexOf(ClockValueFrame(c.now)), c.hex);
}

// BcdFromDigits puts each typed digit in a nibble without checking its range, so "60" gives 0x60
// and a lone "5" gives 0x05. ToBcd does the same for a number.
TEST(SetupFrames, IntervalIsSentDigitByDigitAsTyped) {
  EXPECT_EQ(HexOf(IntervalFrame(BcdFromDigits("01"), BcdFromDigits("30"))), "02 69 6E 74 01 30 00 00 00 03");
  const struct {
    const char* text;
    uint8_t bcd;
  } cases[] = {{"00", 0x00}, {"99", 0x99}, {"60", 0x60}, {"5", 0x05}, {"07", 0x07}};
  for (const auto& c : cases) EXPECT_EQ(BcdFromDigits(QString::fromLatin1(c.text)), c.bcd) << c.text;
  EXPECT_EQ(ToBcd(85), 0x85);
  EXPECT_EQ(ToBcd(9), 0x09);
}

TEST(SetupFrames, MemoryCellFramesWriteTheTestValueAndReadItBack) {
  // The write frame puts the cell byte at offset 4 and the test value 0x96 at offset 6. The read
  // frame sends only the cell.
  EXPECT_EQ(HexOf(MemoryWriteFrame(0x8F)), "02 77 45 00 8F 00 96 00 00 03");
  EXPECT_EQ(HexOf(MemoryReadFrame(0xEF)), "02 72 45 00 EF 00 00 00 00 03");
  // Byte 10 of the reply holds the value read back. Zeroing it makes the check fail.
  Bytes reply = Hex("02 77 45 00 8F 00 96 00 00 03 96");
  EXPECT_TRUE(MemoryReplyHoldsTestValue(reply.data()));
  reply[10] = 0;
  EXPECT_FALSE(MemoryReplyHoldsTestValue(reply.data()));
}

// The text is byte 10 divided by 100 with two decimals, so 5 gives "0.05". The decimal mark
// follows the current locale, as the German case shows.
TEST(SetupReplies, FirmwareVersionIsByteTenInHundredths) {
  ScopedLocale english("en_US");
  const struct {
    uint8_t byte10;
    const char* text;
  } cases[] = {{200, "2.00"}, {100, "1.00"}, {255, "2.55"}, {5, "0.05"}, {0, "0.00"}};
  for (const auto& c : cases) {
    // Every other byte is filled with 0x30, so the text can rest only on byte 10.
    Bytes reply(kVersionReplyLength, 0x30);
    reply[10] = c.byte10;
    EXPECT_EQ(FirmwareVersionText(reply.data()), QString::fromLatin1(c.text)) << int(c.byte10);
  }
  ScopedLocale german("de_DE");
  Bytes reply(kVersionReplyLength, 0);
  reply[10] = 200;
  EXPECT_EQ(FirmwareVersionText(reply.data()), "2,00");
}

// Order 1 is day/month/year, 2 is month/day/year, 3 is year-month-day, 4 is year.day.month, and 0
// falls back to the month-first form. The time always follows after two blanks.
TEST(SetupReplies, MeterClockFollowsTheUsersDateOrder) {
  const Bytes reply = Hex("24 00 03 05 14 07 09 00");
  const struct {
    int order;
    const char* separator;
    const char* text;
  } cases[] = {
      {1, "/", "05/03/24  14:07:09"}, {2, "/", "03/05/24  14:07:09"}, {3, "-", "24-03-05  14:07:09"},
      {4, ".", "24.05.03  14:07:09"}, {0, "/", "03/05/24  14:07:09"}, {3, "", "240305  14:07:09"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MeterClockText(reply.data(), c.order, QString::fromLatin1(c.separator)),
              QString::fromLatin1(c.text))
        << c.order;
}

// Bytes 9–10 give the set count, high byte first. Bytes 11–13 give the last address, byte 11
// highest. Bytes 14–15 give minutes and seconds as BCD.
TEST(SetupReplies, InformationBlockGivesSetsIntervalAndFreeMemory) {
  Bytes block(kInformationBlockLength, 0xEE);
  block[9] = 0x00;
  block[10] = 0x03;
  block[11] = 0x00;
  block[12] = 0x01;
  block[13] = 0xFF;
  block[14] = 0x00;
  block[15] = 0x02;
  const MeterInformation info = ReadInformationBlock(block.data());
  EXPECT_EQ(info.DataSets, 3);
  EXPECT_EQ(info.LastAddress, 0x1FF);
  EXPECT_EQ(IntervalText(info), "00:02(mm:ss)");
  EXPECT_EQ(FreeMemory(info.LastAddress, 4), 15936);

  block[9] = 0x12;
  block[10] = 0x34;
  block[11] = 0xFF;
  block[14] = 0x59;
  block[15] = 0x59;
  const MeterInformation big = ReadInformationBlock(block.data());
  EXPECT_EQ(big.DataSets, 0x1234);
  EXPECT_EQ(big.LastAddress, 0xFF01FF);
  EXPECT_EQ(IntervalText(big), "59:59(mm:ss)");
}

// The expected values match (64255 − last address) / divisor, never below zero. For example, 1023
// with 4 gives 63232 / 4 = 15808.
TEST(SetupReplies, FreeMemoryNeverGoesBelowZero) {
  const struct {
    int lastAddress;
    int divisor;
    int free;
  } cases[] = {
      {1023, 4, 15808}, {1023, 2, 31616}, {64255, 4, 0}, {64254, 4, 0},
      {64253, 2, 1},    {64256, 4, 0},    {64256, 2, 0}, {0xFFFFFF, 4, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FreeMemory(c.lastAddress, c.divisor), c.free) << c.lastAddress << " / " << c.divisor;
}
