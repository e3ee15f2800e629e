#pragma once
// The records of one data set turned into readings: %RH and temperature with their validity, the
// dew point, each record's time, the extremes with the time each was first reached, and the
// chart's Y range. Pure, so that the data-logger window only lays out what comes out of here.
//
// The working values are single precision, as the meter's readings are only tenths: extremes and
// the Y range's margins are computed and compared in float, which decides ties and the margins'
// last digits.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "DateTime.h"
#include "LocaleFormats.h"

// What a data set records one reading as.
struct DataSetRecord {
  TDateTime Time = 0;
  float RH = 0;
  float Temperature = 0;
  float DewPoint = 0;
  bool RHValid = false;           // false: shown as "OL", and no %RH or dew point is drawn
  bool TemperatureValid = false;  // false: shown as "OL", and no temperature is drawn
};

// The largest or smallest valid value of one quantity, and when it was first reached.
struct DataSetExtreme {
  float Value = 0;
  TDateTime Time = 0;
  bool Counted = false;  // false: no record had a valid value
};

struct DataSetExtremes {
  DataSetExtreme RHMax, RHMin, TemperatureMax, TemperatureMin, DewPointMax, DewPointMin;
};

struct DecodedDataSet {
  std::vector<DataSetRecord> Records;
  DataSetExtremes Extremes;
};

// A record's %RH or temperature: (bits 0-6 of the high byte × 256 + the low byte) tenths, negative
// when bit 7 of the high byte is set.
float RecordValue(uint8_t high, uint8_t low);
// Valid ranges: 0 ≤ %RH < 100, −40 < temperature < 140 (in either unit).
bool RHInRange(float rh);
bool TemperatureInRange(float temperature);
// The dew point by the Magnus formula (17.27, 237.7 °C) in the set's unit ('C' or 'F'); 0 (°C) or
// 32 (°F) where the formula has no value (a %RH of 0 or below, a zero divisor).
float DewPointOf(float rh, float temperature, char unit);

// Decodes `recordCount` records from `image` at `firstRecord`, the first at `start`, the next ones
// `intervalSeconds` apart: record k (from 0) at `start` + k × `intervalSeconds`, exact to the
// second. Records that would lie beyond `size` are not decoded.
DecodedDataSet DecodeDataSet(const uint8_t* image, size_t size, size_t firstRecord, int recordCount,
                             TDateTime start, int intervalSeconds, char unit);

// The chart's Y range for a set: from the smallest minimum to the largest maximum of the three
// quantities, each widened by a tenth of its size and 10 more. A set in which nothing counted
// keeps the given range.
struct YRange {
  float Min = 0;
  float Max = 0;
};
YRange DataSetYRange(const DataSetExtremes& extremes, YRange whenEmpty);

// Texts of the record table and the extremes panels: one decimal with the user's decimal
// separator (as FloatToStrF with ffFixed, 7, 1 writes it), or "OL".
QString TenthsText(float value);
QString ReadingText(float value, bool valid);
// The characters of ReadingText(value, valid) without a string of their own, for a table of many
// readings: the view stays good until the next Set.
class ReadingChars {
 public:
  QStringView Set(float value, bool valid);

 private:
  static constexpr int kRoom = 12;
  QChar chars_[kRoom];
  // Taken once: a table asks for thousands of readings in one go.
  QChar decimal_ = LocaleDecimalSeparator();
  QString long_;  // a value beyond the few digits a reading has
};
// The time of the extreme (the user's long time format), a tab, and its value; midnight and "OL"
// when nothing counted.
QString ExtremeText(const DataSetExtreme& extreme);
