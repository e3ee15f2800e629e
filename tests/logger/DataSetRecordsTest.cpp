// A data set's records turned into readings: validity limits, the dew point, the extremes and the
// chart's Y range.
#include <gtest/gtest.h>

#include <QLocale>

#include "DataSetRecords.h"
#include "ImageBuilder.h"
#include "LocaleFormats.h"
#include "NumberFormat.h"

namespace {

// Fixes the C locale for each test, so the expected texts use a decimal point; the locale test
// below changes it, and TearDown puts the system locale back.
class DataSetRecords : public testing::Test {
 protected:
  void SetUp() override { SetLocaleForTesting(QLocale::c()); }
  void TearDown() override { RestoreSystemLocale(); }
};

// Concatenates the 4-byte records into an image without a header and decodes them from offset 0,
// starting at day 0.5 (12:00:00) with a 60-second interval, so record k falls at 0.5 + k × 60 /
// 86400.
DecodedDataSet DecodeRecords(const std::vector<std::array<uint8_t, 4>>& records, char unit = 'C') {
  Image bytes;
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return DecodeDataSet(bytes.data(), bytes.size(), 0, static_cast<int>(records.size()), 0.5, 60, unit);
}

}  // namespace

TEST_F(DataSetRecords, ReadingsBeyondTheirLimitsAreOverloaded) {
  // RH is valid up to 999, so 1000 reads "OL". The high bit marks a negative value, which is never
  // valid RH (0x8001), though 0x8000 still reads "0.0". Temperature is valid from -39.9 (0x818F,
  // 399 tenths) to 139.9, so 0x8190 and 1400 read "OL".
  struct Case {
    uint16_t rh, t;
    const char *rhText, *tText;
  } cases[] = {
      {999, 250, "99.9", "25.0"},   {1000, 250, "OL", "25.0"},      {0x8001, 250, "OL", "25.0"},
      {0x8000, 250, "0.0", "25.0"}, {500, 0x818F, "50.0", "-39.9"}, {500, 0x8190, "50.0", "OL"},
      {500, 1400, "50.0", "OL"},    {500, 1399, "50.0", "139.9"},
  };
  for (const Case& c : cases) {
    const DataSetRecord r = DecodeRecords({Record(c.rh, c.t)}).Records.at(0);
    EXPECT_EQ(ReadingText(r.RH, r.RHValid), QLatin1String(c.rhText)) << std::hex << c.rh;
    EXPECT_EQ(ReadingText(r.Temperature, r.TemperatureValid), QLatin1String(c.tText)) << std::hex << c.t;
  }
}

TEST_F(DataSetRecords, DewPointFollowsTheMagnusFormulaInTheSetsUnit) {
  // With zero humidity the dew point reads as the freezing point in the set's unit: "0.0" in C,
  // "32.0" in F. A negative zero must not print as "-0.0".
  struct Case {
    float rh, t;
    char unit;
    const char* td;
  } cases[] = {{60.0f, 25.0f, 'C', "16.7"},
               {50.0f, 68.0f, 'F', "48.7"},
               {0.0f, 25.0f, 'C', "0.0"},
               {0.0f, 68.0f, 'F', "32.0"},
               {-0.0f, 25.0f, 'C', "0.0"}};
  for (const Case& c : cases)
    EXPECT_EQ(ReadingText(DewPointOf(c.rh, c.t, c.unit), true), QLatin1String(c.td)) << c.rh << " " << c.t;
}

TEST_F(DataSetRecords, ExtremesKeepTheFirstTimeAValueWasReached) {
  // The record at 853 repeats and 200 appears twice, so the maxima keep the earlier time. Record 3
  // is overloaded in both readings.
  const DecodedDataSet set = DecodeRecords(
      {Record(400, 200), Record(853, 200), Record(853, 150), Record(1000, 1400), Record(124, 150)});
  const DataSetExtremes& e = set.Extremes;
  const double step = 60 / 86400.0;
  EXPECT_FLOAT_EQ(e.RHMax.Value, 85.3f);
  EXPECT_DOUBLE_EQ(e.RHMax.Time, 0.5 + step);
  EXPECT_FLOAT_EQ(e.RHMin.Value, 12.4f);
  EXPECT_DOUBLE_EQ(e.RHMin.Time, 0.5 + 4 * step);
  EXPECT_DOUBLE_EQ(e.TemperatureMax.Time, 0.5);
  EXPECT_DOUBLE_EQ(e.TemperatureMin.Time, 0.5 + 2 * step);
  // The overloaded record counts for none of them, its dew point included.
  EXPECT_TRUE(e.DewPointMax.Counted);
  // Time and value are separated by a tab; 0.5 days plus one 60 s step is 12:01:00.
  EXPECT_EQ(ExtremeText(e.RHMax), QStringLiteral("12:01:00\t85.3"));
}

TEST_F(DataSetRecords, ASetWithoutValidReadingsShowsMidnightAndOverload) {
  const DecodedDataSet set = DecodeRecords({Record(1000, 1400), Record(0x8005, 0x8190)});
  for (const DataSetExtreme* x :
       {&set.Extremes.RHMax, &set.Extremes.TemperatureMin, &set.Extremes.DewPointMax}) {
    EXPECT_FALSE(x->Counted);
    EXPECT_EQ(ExtremeText(*x), QStringLiteral("00:00:00\tOL"));
  }
  // With nothing counted, the Y range is the settings' own minimum and maximum.
  EXPECT_EQ(DataSetYRange(set.Extremes, {-10, 50}).Max, 50.0f);
  EXPECT_EQ(DataSetYRange(set.Extremes, {-10, 50}).Min, -10.0f);
}

TEST_F(DataSetRecords, YRangeWidensTheExtremesInSinglePrecision) {
  DataSetExtremes e;
  e.RHMax = {85.3f, 0, true};
  e.RHMin = {12.4f, 0, true};
  e.TemperatureMax = {30.0f, 0, true};
  e.TemperatureMin = {20.0f, 0, true};
  e.DewPointMax = {27.0f, 0, true};
  e.DewPointMin = {15.0f, 0, true};
  YRange range = DataSetYRange(e, {});
  // Max is raised by a tenth of itself plus 10: 85.3 + 18.53 = 103.83. Min is lowered the same
  // way: 12.4 − 11.24 = 1.16. Exact equality holds only if that arithmetic stays in float.
  EXPECT_EQ(range.Max, 85.3f + (85.3f * 0.1f + 10.0f));
  EXPECT_NEAR(range.Max, 103.83, 1e-4);
  EXPECT_NEAR(range.Min, 1.16, 1e-4);
  e.TemperatureMin = {-5.0f, 0, true};
  // -5 − 0.5 − 10 = -15.5.
  EXPECT_EQ(DataSetYRange(e, {}).Min, -15.5f);
}

TEST_F(DataSetRecords, RecordsBeyondTheBytesGivenAreNotRead) {
  // Five bytes hold one whole record. Starting at offset 9, beyond the bytes, or asking for a
  // negative count yields no records.
  const Image bytes{0x01, 0xF4, 0x00, 0xFA, 0x01};
  EXPECT_EQ(DecodeDataSet(bytes.data(), bytes.size(), 0, 3, 0, 1, 'C').Records.size(), 1u);
  EXPECT_TRUE(DecodeDataSet(bytes.data(), bytes.size(), 9, 3, 0, 1, 'C').Records.empty());
  EXPECT_TRUE(DecodeDataSet(bytes.data(), bytes.size(), 0, -2, 0, 1, 'C').Records.empty());
}

// The quick texts of readings must read exactly as the general conversion writes them, in any
// locale: every value a record can hold, and dew points from all over the formula's range.
TEST_F(DataSetRecords, ReadingTextsMatchTheGeneralConversion) {
  for (const char* locale : {"C", "de_DE"}) {
    SetLocaleForTesting(QLocale(QString::fromLatin1(locale)));
    // Every raw two-byte value, split into high and low byte as a record stores it.
    for (int raw = 0; raw < 0x10000; ++raw) {
      const float value = RecordValue(static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw));
      ASSERT_EQ(TenthsText(value), FloatToStrF(value, ffFixed, 7, 1)) << raw;
    }
    for (float rh = 0.1f; rh < 100; rh += 0.7f)
      for (float t = -39.9f; t < 140; t += 3.3f) {
        const float td = DewPointOf(rh, t, 'C');
        ASSERT_EQ(TenthsText(td), FloatToStrF(td, ffFixed, 7, 1)) << rh << " " << t;
      }
    // Values where rounding a tenth carries into a new digit, beyond seven significant digits, and
    // near zero where a sign may show.
    for (float big : {99999.94f, 99999.96f, 1234567.0f, -0.04f, -0.05f, 0.05f})
      EXPECT_EQ(TenthsText(big), FloatToStrF(big, ffFixed, 7, 1)) << big;
  }
}
