#pragma once
// The meter set-up commands on the wire: the frames the set-up window sends (clock, interval,
// erase, restart, the information requests and the memory cells' test) and the layouts of the
// meter's replies to them, turned into the texts the window shows. Pure functions, no port.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "DateTime.h"
#include "MeterFrames.h"

// A value 0 to 99 as one packed BCD byte: tens in the high nibble, units in the low one.
uint8_t ToBcd(int value);
// A two-digit field's text as a BCD byte, character by character: one character is the units
// with tens 0, otherwise the first is the tens and the second the units. The caller has made
// sure the text reads as an integer; what it sends is what the user typed, 00 and 99 included.
uint8_t BcdFromDigits(const QString& text);

// A frame whose bytes 1 onwards are `letters` ("rtc", "boot", "Pi"), the rest 0x00.
TCommandFrame LetterFrame(const char* letters);

// The frame that follows "rtc": the computer's date and time in BCD (year within the century,
// month, day, hour, minute, second; the fraction of a second is dropped), then two 0x00.
TCommandFrame ClockValueFrame(TDateTime now);
// "int" with the minutes and the seconds as BCD bytes in bytes 4 and 5.
TCommandFrame IntervalFrame(uint8_t minutesBcd, uint8_t secondsBcd);

// The memory test writes this value into each cell and expects it back.
constexpr uint8_t kMemoryTestValue = 150;
// The test's cells: from 0x8F in steps of 0x10.
constexpr uint8_t kFirstTestCell = 0x8F;
constexpr uint8_t kTestCellStep = 0x10;
constexpr int kTestCellCount = 7;
// "wE" writing the test value into the cell at `address`, and "rE" reading it back.
TCommandFrame MemoryWriteFrame(uint8_t address);
TCommandFrame MemoryReadFrame(uint8_t address);

// Reply lengths.
constexpr int kVersionReplyLength = 11;
constexpr int kMeterClockReplyLength = 8;
constexpr int kInformationBlockLength = 65;
constexpr int kMemoryReplyLength = 11;

// A memory reply's cell value is its byte 10.
inline bool MemoryReplyHoldsTestValue(const uint8_t* reply) { return reply[10] == kMemoryTestValue; }

// A byte as exactly two upper-case hexadecimal digits, so a BCD byte shows its decimal digits.
QString HexByte(uint8_t byte);

// The firmware version of an 11-byte 'V' reply: byte 10 hundredths, with two decimals ("2.00").
QString FirmwareVersionText(const uint8_t* reply);

// The meter's clock from an 8-byte 'ti' reply: the date in the user's order (1 day-month-year,
// 3 year-month-day, 4 year-day-month, anything else month-day-year) joined by `separator`, two
// blanks, then hour:minute:second. Every part is the reply's BCD byte as it stands.
QString MeterClockText(const uint8_t* reply, int dateOrder, const QString& separator);

// What the set-up window takes from the 65-byte information block.
struct MeterInformation {
  int DataSets = 0;             // bytes 9-10, high byte first
  int LastAddress = 0;          // bytes 11-13, high byte first
  uint8_t IntervalMinutes = 0;  // byte 14, BCD
  uint8_t IntervalSeconds = 0;  // byte 15, BCD
};
MeterInformation ReadInformationBlock(const uint8_t* block);
// The recording interval as "mm:ss(mm:ss)", e.g. "00:02(mm:ss)".
QString IntervalText(const MeterInformation& info);
// The free memory figure: the bytes left above the last used address (the memory ends at 64255)
// divided by `divisor`, rounded toward zero, never below 0. The read command divides by 4,
// execute-all by 2.
int FreeMemory(int lastAddress, int divisor);
