/*
 * Reads the header's set count and limit, then walks the sets one after the other, checking that
 * each fits in the image and under the limit before reading its header fields.
 */
#include "MemoryImage.h"

#include <utility>

namespace {

int BigEndian16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

TDateTime SetStartTime(const uint8_t* set, TDateTime now) {
  DateTimeParts parts;
  parts.Year = 2000 + FromBcd(set[3]);
  parts.Month = FromBcd(set[4]);
  parts.Day = FromBcd(set[5]);
  parts.Hour = FromBcd(set[6]);
  parts.Minute = FromBcd(set[7]);
  parts.Second = FromBcd(set[8]);
  TDateTime start = 0;
  // A date or time that TryEncodeDateTime rejects takes `now` instead.
  return TryEncodeDateTime(parts, start) ? start : now;
}

}  // namespace

int ExpectedImageSize(const uint8_t* header) {
  const int lastAddress = (header[11] << 16) | (header[12] << 8) | header[13];
  const int size = lastAddress + 1;
  // Rounded up to whole blocks: last address 0x000140 gives 321 bytes, then 384.
  return (size + 63) / 64 * 64;
}

ImageVerdict DecodeImageSets(const uint8_t* image, size_t size, TDateTime now, DecodedSets& sets) {
  sets = DecodedSets{};
  // Too short even for the set count: nothing the meter could have sent.
  if (size < 11) return ImageVerdict::SetDoesNotFit;
  const int count = BigEndian16(image + 9);
  if (count < kMinSetCount || count > kMaxSetCount) return ImageVerdict::SetCountOutOfRange;
  if (size < static_cast<size_t>(kImageHeaderSize)) return ImageVerdict::SetDoesNotFit;
  // The limit is header bytes 12-13 only, the low 16 bits of the last address.
  const int64_t limit = BigEndian16(image + 12);
  const int64_t available = static_cast<int64_t>(size);

  DecodedSets found;
  found.StartTime.reserve(count);
  int64_t a = kImageHeaderSize;
  for (int i = 0; i < count; ++i) {
    if (a + kSetHeaderSize > available) return ImageVerdict::SetDoesNotFit;
    const uint8_t* set = image + a;
    const int records = BigEndian16(set + 12);
    // The set's last byte, after its header, records and trailing bytes: 2 records at a = 256 end
    // at 256 + 8 + 15 = 279.
    const int64_t end = a + int64_t{kRecordSize} * records + 15;
    if (set[0] != kSetTag || end > limit || end >= available) return ImageVerdict::SetDoesNotFit;
    found.RecordCount.push_back(records);
    found.StartOffset.push_back(static_cast<int>(a));
    found.EndOffset.push_back(static_cast<int>(end));
    found.StartTime.push_back(SetStartTime(set, now));
    found.Unit.push_back((set[2] & kFahrenheitFlag) ? 'F' : 'C');
    found.Interval.push_back(FromBcd(set[9]) * 60 + FromBcd(set[10]));
    a = end + 1;
  }
  // `sets` was emptied on entry, so any failure leaves it empty and only a full walk fills it.
  sets = std::move(found);
  return ImageVerdict::Decoded;
}
