/*
 * Builds the byte frames the set-up window sends and turns the meter's replies into the numbers
 * and texts it shows. The letter frames are filled first, and the interval and memory frames put
 * their values into the bytes that follow the letters. Reply decoders read fixed byte positions,
 * and each BCD byte is shown through HexByte so its two decimal digits appear as they are.
 */
#include "SetupFrames.h"

#include <algorithm>
#include <cstring>

#include "NumberFormat.h"

namespace {
// The last memory address that FreeMemory counts up to.
constexpr int kMemoryTop = 64255;

int DigitOf(QChar c) { return c.unicode() - '0'; }
}  // namespace

// 59 becomes 5*16+9 = 0x59, whose hexadecimal digits read as the decimal value.
uint8_t ToBcd(int value) { return static_cast<uint8_t>(value / 10 * 16 + value % 10); }

uint8_t BcdFromDigits(const QString& text) {
  if (text.isEmpty()) return 0;
  // "7" gives tens 0 and units 7, so 0x07, while "42" gives 0x42, and any characters after the
  // second are not read.
  const int tens = text.size() == 1 ? 0 : DigitOf(text[0]);
  const int units = DigitOf(text[text.size() == 1 ? 0 : 1]);
  // Kept to the byte as the meter receives it.
  return static_cast<uint8_t>(tens * 16 + units);
}

TCommandFrame LetterFrame(const char* letters) {
  TCommandFrame frame;
  // The letters are capped at Size-2, so byte 0 and at least the last byte keep the frame's
  // initial value.
  const size_t n = std::min(std::strlen(letters), TCommandFrame::Size - 2);
  for (size_t i = 0; i < n; ++i) frame.Bytes[1 + i] = static_cast<uint8_t>(letters[i]);
  return frame;
}

TCommandFrame ClockValueFrame(TDateTime now) {
  DateTimeParts t;
  DecodeDateTime(now, t);
  TCommandFrame frame;
  // A year of 2024 is sent as 24, so 0x24.
  const int fields[] = {t.Year % 100, t.Month, t.Day, t.Hour, t.Minute, t.Second};
  for (int i = 0; i < 6; ++i) frame.Bytes[1 + i] = ToBcd(fields[i]);
  return frame;
}

TCommandFrame IntervalFrame(uint8_t minutesBcd, uint8_t secondsBcd) {
  TCommandFrame frame = LetterFrame("int");
  frame.Bytes[4] = minutesBcd;
  frame.Bytes[5] = secondsBcd;
  return frame;
}

TCommandFrame MemoryWriteFrame(uint8_t address) {
  TCommandFrame frame = LetterFrame("wE");
  frame.Bytes[4] = address;
  // "wE" fills bytes 1-2, byte 4 holds the address and byte 6 the test value.
  frame.Bytes[6] = kMemoryTestValue;
  return frame;
}

TCommandFrame MemoryReadFrame(uint8_t address) {
  TCommandFrame frame = LetterFrame("rE");
  frame.Bytes[4] = address;
  return frame;
}

// The value is padded to two digits, so 9 becomes "09", and 0x5a becomes "5A" after toUpper.
QString HexByte(uint8_t byte) { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); }

QString FirmwareVersionText(const uint8_t* reply) {
  // Held in single precision, as the meter's figure always was; seven significant digits hide
  // the float's error (2.55 stays 2.55).
  const float version = static_cast<float>(reply[10] * 0.01);
  return FloatToStrF(version, ffFixed, 7, 2);
}

QString MeterClockText(const uint8_t* reply, int dateOrder, const QString& separator) {
  const QString year = HexByte(reply[0]), month = HexByte(reply[2]), day = HexByte(reply[3]);
  QString date;
  switch (dateOrder) {
    case 1:
      date = day + separator + month + separator + year;
      break;
    case 3:
      date = year + separator + month + separator + day;
      break;
    case 4:
      date = year + separator + day + separator + month;
      break;
    default:
      date = month + separator + day + separator + year;
      break;
  }
  return date + QStringLiteral("  ") + HexByte(reply[4]) + QLatin1Char(':') + HexByte(reply[5]) +
         QLatin1Char(':') + HexByte(reply[6]);
}

MeterInformation ReadInformationBlock(const uint8_t* block) {
  MeterInformation info;
  // 0x01 followed by 0x2C gives 300 data sets.
  info.DataSets = block[9] << 8 | block[10];
  info.LastAddress = block[11] << 16 | block[12] << 8 | block[13];
  info.IntervalMinutes = block[14];
  info.IntervalSeconds = block[15];
  return info;
}

QString IntervalText(const MeterInformation& info) {
  return HexByte(info.IntervalMinutes) + QLatin1Char(':') + HexByte(info.IntervalSeconds) +
         QStringLiteral("(mm:ss)");
}

// A last address of 63255 with divisor 4 gives 1000/4 = 250, and an address above the top gives 0.
int FreeMemory(int lastAddress, int divisor) { return std::max(0, (kMemoryTop - lastAddress) / divisor); }
