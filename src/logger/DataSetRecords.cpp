#include "DataSetRecords.h"

#include <algorithm>
#include <cmath>

#include "LocaleFormats.h"
#include "NumberFormat.h"

namespace {

constexpr float kNoMaximum = -99999.0f;
constexpr float kNoMinimum = 99999.0f;

struct ExtremeTracker {
  float max = kNoMaximum, min = kNoMinimum;
  TDateTime maxTime = 0, minTime = 0;

  // Only a strictly larger (smaller) value moves an extreme, so the first record keeps a tie.
  void Take(float value, TDateTime time) {
    if (value > max) {
      max = value;
      maxTime = time;
    }
    if (value < min) {
      min = value;
      minTime = time;
    }
  }
  DataSetExtreme Max() const { return {max, maxTime, max != kNoMaximum}; }
  DataSetExtreme Min() const { return {min, minTime, min != kNoMinimum}; }
};

}  // namespace

float RecordValue(uint8_t high, uint8_t low) {
  // Tenths taken to the nearest float, not a float tenth multiplied up.
  const float value = static_cast<float>((((high & 0x7F) << 8) | low) * 0.1);
  return (high & 0x80) ? -value : value;
}

bool RHInRange(float rh) { return rh >= 0.0f && rh < 100.0f; }

bool TemperatureInRange(float temperature) { return temperature > -40.0f && temperature < 140.0f; }

float DewPointOf(float rh, float temperature, char unit) {
  const bool fahrenheit = unit == 'F';
  const double tc = fahrenheit ? (temperature - 32.0) * 5.0 / 9.0 : temperature;
  double td = 0;
  const double divisor = 237.7 + tc;
  if (rh > 0.0f && divisor != 0.0) {
    const double gamma = std::log(rh / 100.0) + 17.27 * tc / divisor;
    if (17.27 - gamma != 0.0) td = 237.7 * gamma / (17.27 - gamma);
    if (!std::isfinite(td)) td = 0;
  }
  if (fahrenheit) td = td * 1.8 + 32.0;
  return static_cast<float>(td);
}

DecodedDataSet DecodeDataSet(const uint8_t* image, size_t size, size_t firstRecord, int recordCount,
                             TDateTime start, int intervalSeconds, char unit) {
  DecodedDataSet set;
  size_t count = recordCount > 0 ? static_cast<size_t>(recordCount) : 0;
  const size_t fits = firstRecord < size ? (size - firstRecord) / 4 : 0;
  count = std::min(count, fits);
  set.Records.reserve(count);

  ExtremeTracker rh, temperature, dewPoint;
  // Counted from the start in whole seconds for each record: a step added per record drifts.
  const SecondSteps times(start, intervalSeconds);
  for (size_t k = 0; k < count; ++k) {
    const uint8_t* r = image + firstRecord + 4 * k;
    const TDateTime time = times.At(static_cast<qint64>(k));
    DataSetRecord record;
    record.Time = time;
    record.RH = RecordValue(r[0], r[1]);
    record.Temperature = RecordValue(r[2], r[3]);
    record.RHValid = RHInRange(record.RH);
    record.TemperatureValid = TemperatureInRange(record.Temperature);
    // The meter's own dew point needs no valid temperature; a %RH out of range makes it meaningless.
    record.DewPoint = DewPointOf(record.RH, record.Temperature, unit);
    if (record.RHValid) {
      rh.Take(record.RH, time);
      dewPoint.Take(record.DewPoint, time);
    }
    if (record.TemperatureValid) temperature.Take(record.Temperature, time);
    set.Records.push_back(record);
  }
  set.Extremes = {rh.Max(), rh.Min(), temperature.Max(), temperature.Min(), dewPoint.Max(), dewPoint.Min()};
  return set;
}

YRange DataSetYRange(const DataSetExtremes& e, YRange whenEmpty) {
  const float max = std::max({e.RHMax.Value, e.TemperatureMax.Value, e.DewPointMax.Value});
  const float min = std::min({e.RHMin.Value, e.TemperatureMin.Value, e.DewPointMin.Value});
  if (!e.RHMax.Counted && !e.TemperatureMax.Counted && !e.DewPointMax.Counted) return whenEmpty;
  // Uncounted quantities hold −99999 and 99999 and so never win either comparison.
  YRange range;
  range.Max = max + (std::fabs(max) * 0.1f + 10.0f);
  range.Min = min - (std::fabs(min) * 0.1f + 10.0f);
  return range;
}

QStringView ReadingChars::Set(float value, bool valid) {
  if (!valid) return u"OL";
  // Readings come in tenths, so a float holds at most 24 significant bits and ten times it is
  // exact in a double: rounding that half away from zero gives the digits the general conversion
  // would, without its exact decimal expansion (16,000 records take three of these each). Values
  // that would need another notation go the long way; a negative one that rounds to zero loses its
  // sign there too.
  const double tenfold = std::fabs(static_cast<double>(value)) * 10.0;
  if (!(tenfold < 1e6)) {
    long_ = FloatToStrF(value, ffFixed, 7, 1);
    return long_;
  }
  // Not negative, so cutting off the fraction rounds down.
  auto tenths = static_cast<uint32_t>(tenfold + 0.5);
  // Written backwards: the tenth, the separator, the whole part, the sign.
  int at = kRoom;
  chars_[--at] = QLatin1Char(static_cast<char>('0' + tenths % 10));
  chars_[--at] = decimal_;
  tenths /= 10;
  do {
    chars_[--at] = QLatin1Char(static_cast<char>('0' + tenths % 10));
    tenths /= 10;
  } while (tenths > 0);
  if (std::signbit(value) && tenfold >= 0.5) chars_[--at] = QLatin1Char('-');
  return QStringView(chars_ + at, kRoom - at);
}

QString TenthsText(float value) { return ReadingChars().Set(value, true).toString(); }

QString ReadingText(float value, bool valid) { return valid ? TenthsText(value) : QStringLiteral("OL"); }

QString ExtremeText(const DataSetExtreme& extreme) {
  if (!extreme.Counted) return FormatLongTime(0) + QStringLiteral("\tOL");
  return FormatLongTime(extreme.Time) + QLatin1Char('\t') + TenthsText(extreme.Value);
}
