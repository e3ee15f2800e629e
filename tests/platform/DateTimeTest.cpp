#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <tuple>

#include "DateTime.h"
#include "LocaleTesting.h"
#include "QtPrinters.h"
#include "ScopedEnv.h"

namespace {

class DateTimeTest : public LocaleChoosingTest {};

QString Str(const char* s) { return QString::fromUtf8(s); }

TEST_F(DateTimeTest, EncodesAndDecodesCalendarDates) {
  struct Case {
    DateTimeParts parts;
    TDateTime expected;
  };
  const Case cases[] = {
      {{1899, 12, 30}, 0.0},
      {{1900, 1, 1}, 2.0},
      {{2000, 1, 1}, 36526.0},
      {{2024, 2, 29, 12}, 45351.5},
      {{2024, 3, 5, 18}, 45356.75},
      {{1899, 12, 29, 6}, -1.25},  // before the epoch the fraction still counts forward
      {{1, 1, 1}, kMinDateTime},
      {{9999, 12, 31}, kMaxDateTimeExclusive - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TDateTime t = 0;
    ASSERT_TRUE(TryEncodeDateTime(c.parts, t));
    EXPECT_DOUBLE_EQ(t, c.expected);
    DateTimeParts back;
    ASSERT_TRUE(DecodeDateTime(t, back));
    EXPECT_EQ(back.Year, c.parts.Year);
    EXPECT_EQ(back.Month, c.parts.Month);
    EXPECT_EQ(back.Day, c.parts.Day);
    EXPECT_EQ(back.Hour, c.parts.Hour);
  }
  EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 12, 31, 23, 59, 59, 999), 45657.0 + 86399999.0 / 86400000.0);
}

TEST_F(DateTimeTest, RejectsDatesAndTimesThatDoNotExist) {
  const DateTimeParts bad[] = {
      {2023, 2, 29},
      {2024, 13, 1},
      {2024, 0, 1},
      {2024, 4, 31},
      {0, 1, 1},
      {10000, 1, 1},
      {2024, 1, 1, 24},
      {2024, 1, 1, 0, 60},
      {2024, 1, 1, 0, 0, 60},
      {2024, 1, 1, 0, 0, 0, 1000},
  };
  for (const DateTimeParts& p : bad) {
    SCOPED_TRACE(testing::Message() << p.Year << "-" << p.Month << "-" << p.Day << " " << p.Hour << ":"
                                    << p.Minute << ":" << p.Second << "." << p.MSec);
    TDateTime t = 123;
    EXPECT_FALSE(TryEncodeDateTime(p, t));
    EXPECT_EQ(t, 123);
    EXPECT_THROW(EncodeDateTime(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second, p.MSec), EConvertError);
  }
}

TEST_F(DateTimeTest, DecodingRoundsToTheMillisecondAndRefusesWhatHasNoTime) {
  // Steps added up in floating point land a hair before midnight; that is still midnight.
  const TDateTime almost = EncodeDateTime(2024, 2, 29) + 1.0 - 1e-11;
  DateTimeParts p;
  ASSERT_TRUE(DecodeDateTime(almost, p));
  EXPECT_EQ(p.Month, 3);
  EXPECT_EQ(p.Day, 1);
  EXPECT_EQ(p.Hour + p.Minute + p.Second + p.MSec, 0);

  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), kMinDateTime - 1, kMaxDateTimeExclusive, 1e300}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(DecodeDateTime(bad, p));
    EXPECT_FALSE(DateTimeToQt(bad).isValid());
    EXPECT_TRUE(std::isnan(DateTimeToMSecsSinceEpoch(bad)));
    EXPECT_EQ(FormatShortDate(bad), QString());
    EXPECT_EQ(FormatHHNNSS(bad), QString());
  }
  EXPECT_TRUE(std::isnan(DateTimeFromMSecsSinceEpoch(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(DateTimeFromMSecsSinceEpoch(1e300)));
  EXPECT_EQ(DateTimeFromQt(QDateTime()), 0.0);
}

TEST_F(DateTimeTest, WholeSecondStepsLandOnTheirSecondAndTheirDay) {
  struct Case {
    DateTimeParts from;
    qint64 seconds;
    DateTimeParts expected;
  };
  const Case cases[] = {
      {{2024, 3, 15, 14, 7, 9}, 2 * 3103, {2024, 3, 15, 15, 50, 35}},
      {{2024, 2, 28, 23, 59, 59}, 1, {2024, 2, 29}},
      {{2024, 2, 29, 23, 59, 0}, 60, {2024, 3, 1}},
      {{2024, 3, 1}, -1, {2024, 2, 29, 23, 59, 59}},
      {{2024, 12, 31, 13}, 7 * 6000, {2025, 1, 1, 0, 40}},
      {{1899, 12, 29, 23, 59, 58}, 3, {1899, 12, 30, 0, 0, 1}},  // across the epoch, both ways
      {{1899, 12, 30, 0, 0, 1}, -3, {1899, 12, 29, 23, 59, 58}},
      {{2024, 3, 15, 10, 30, 0, 250}, 86400 * 400, {2025, 4, 19, 10, 30, 0, 250}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const TDateTime from = EncodeDateTime(c.from.Year, c.from.Month, c.from.Day, c.from.Hour, c.from.Minute,
                                          c.from.Second, c.from.MSec);
    const TDateTime expected =
        EncodeDateTime(c.expected.Year, c.expected.Month, c.expected.Day, c.expected.Hour, c.expected.Minute,
                       c.expected.Second, c.expected.MSec);
    EXPECT_EQ(IncSecond(from, c.seconds), expected);
  }

  // A long run against calendar arithmetic of Qt's own, in whole seconds: every step shows its
  // own second, and the day it falls on, midnight included; the steps of a run land where
  // IncSecond puts each.
  const QDateTime start(QDate(2024, 3, 15), QTime(14, 7, 9), Qt::UTC);
  const TDateTime from = EncodeDateTime(2024, 3, 15, 14, 7, 9);
  for (int interval : {1, 2, 7, 60}) {
    int wrong = 0;
    const SecondSteps steps(from, interval);
    for (qint64 k = 0; k < 20000; ++k) {
      const QDateTime want = start.addSecs(k * interval);
      const TDateTime t = IncSecond(from, k * interval);
      wrong += steps.At(k) != t;
      DateTimeParts p;
      ASSERT_TRUE(DecodeDateTime(t, p));
      const QDateTime got(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second, p.MSec), Qt::UTC);
      const QDateTime day(QDate::fromJulianDay(static_cast<qint64>(DateOf(t)) + 2415019), QTime(), Qt::UTC);
      wrong += got != want || day.date() != want.date();
    }
    EXPECT_EQ(wrong, 0) << interval << " s";
  }

  // A value just short of a second or of midnight, as one conversion may leave it, is that second
  // and that day; outside the range there is no day.
  const TDateTime midnight = EncodeDateTime(2024, 3, 16);
  EXPECT_EQ(DateOf(midnight - 1e-11), midnight);
  EXPECT_EQ(DateOf(midnight - 0.6 / 86400000.0), midnight - 1);
  DateTimeParts p;
  ASSERT_TRUE(DecodeDateTime(EncodeDateTime(2024, 3, 15, 15, 50, 35) - 1e-11, p));
  EXPECT_EQ(std::make_tuple(p.Minute, p.Second, p.MSec), std::make_tuple(50, 35, 0));
  EXPECT_TRUE(std::isnan(DateOf(kMaxDateTimeExclusive)));
  EXPECT_TRUE(std::isnan(IncSecond(std::numeric_limits<double>::quiet_NaN(), 1)));
}

// Local time in a zone with summer time, set by rule so the test needs no zone database.
class CentralEuropeanTime {
 public:
  CentralEuropeanTime() { tzset(); }
  ~CentralEuropeanTime() {
    env_.reset();
    tzset();
  }

 private:
  std::optional<ScopedEnv> env_{std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST_F(DateTimeTest, ConvertsBetweenLocalTimeAndTheChartsUtcMilliseconds) {
  CentralEuropeanTime zone;
  struct Case {
    TDateTime local;
    qint64 utcMs;
  };
  const Case cases[] = {
      {EncodeDateTime(2024, 7, 1, 14, 0, 0), 1719835200000LL},        // summer: UTC+2
      {EncodeDateTime(2024, 1, 15, 13, 0, 0, 500), 1705320000500LL},  // winter: UTC+1
      {EncodeDateTime(1970, 1, 1, 1, 0, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utcMs);
    EXPECT_EQ(DateTimeToMSecsSinceEpoch(c.local), static_cast<double>(c.utcMs));
    EXPECT_NEAR(DateTimeFromMSecsSinceEpoch(static_cast<double>(c.utcMs)), c.local, 1e-9);
    const QDateTime qt = DateTimeToQt(c.local);
    EXPECT_EQ(qt.toMSecsSinceEpoch(), c.utcMs);
    EXPECT_NEAR(DateTimeFromQt(qt), c.local, 1e-9);
    EXPECT_NEAR(DateTimeFromQt(qt.toUTC()), c.local, 1e-9);
  }
}

TEST_F(DateTimeTest, FormatsDatesAndTimesTheUsersWay) {
  const TDateTime afternoon = EncodeDateTime(2024, 3, 5, 14, 7, 9);
  struct Case {
    const char* locale;
    const char* date;
    const char* longTime;
    const char* hhnnss;
    const char* midnight;
  };
  const Case cases[] = {
      {"en_US", "3/5/24", "2:07:09 PM", "14:07:09", "12:00:00 AM"},
      {"en_GB", "05/03/2024", "14:07:09", "14:07:09", "00:00:00"},
      {"de_DE", "05.03.24", "14:07:09", "14:07:09", "00:00:00"},
      {"fi_FI", "5.3.2024", "14.07.09", "14.07.09", "0.00.00"},
      {"zh_TW", "2024/3/5", "下午2:07:09", "14:07:09", "上午12:00:00"},
      {"bg_BG", "5.03.24 г.", "14:07:09 ч.", "14:07:09", "0:00:00 ч."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(FormatShortDate(afternoon), Str(c.date));
    EXPECT_EQ(FormatLongTime(afternoon), Str(c.longTime));
    EXPECT_EQ(FormatHHNNSS(afternoon), Str(c.hhnnss));
    // The time part of a zero date-time.
    EXPECT_EQ(FormatLongTime(0), Str(c.midnight));
  }
  SetLocaleForTesting(QLocale(QStringLiteral("en_GB")));
  EXPECT_EQ(FormatDateTimeWith(QStringLiteral("ddd d MMMM yyyy 'at' h:mm ap"), afternoon),
            QStringLiteral("Tue 5 March 2024 at 2:07 pm"));
  EXPECT_EQ(FormatHHNNSS(EncodeDateTime(2024, 3, 5, 9, 5, 3, 999)), QStringLiteral("09:05:03"));
  // An "a" inside quoted text is no AM/PM designator: the hours stay on the 24-hour clock.
  EXPECT_EQ(FormatDateTimeWith(QStringLiteral("'at' h:mm"), afternoon), QStringLiteral("at 14:07"));
}

// Runs of times a fixed step apart, as a data set's records are, written as the plain formatting
// writes each: across midnight, noon, month and year ends, the epoch and the end of the range.
TEST_F(DateTimeTest, TimesInARowReadAsThePlainFormattingWritesThem) {
  struct Run {
    DateTimeParts start;
    qint64 step;
    int count;
  };
  const Run runs[] = {
      {{2024, 3, 15, 23, 58, 30}, 1, 200},          // seconds across midnight
      {{2024, 2, 28, 23, 0, 0}, 97, 120},           // into the 29th of February and March
      {{2024, 12, 31, 11, 59, 30}, 7, 40},          // across noon (AM and PM)
      {{2024, 12, 31, 20, 59, 59}, 3600, 30},       // hours into the new year
      {{2023, 1, 1, 0, 0, 0}, 86400 * 31 + 1, 40},  // a month and a second at a time
      {{1899, 12, 29, 23, 59, 57}, 1, 8},           // across the epoch
      {{2024, 3, 15, 10, 30, 0, 250}, 61, 70},      // with milliseconds
      {{9999, 12, 31, 23, 59, 55}, 1, 10},          // off the end of the range: no text
  };
  const char* const locales[] = {"en_US", "en_GB", "de_DE", "fi_FI", "zh_TW", "bg_BG", "ko_KR", "C"};
  for (const char* locale : locales) {
    SetLocaleForTesting(QLocale(QString::fromLatin1(locale)));
    DateTimeTexts texts;
    for (const Run& run : runs) {
      const DateTimeParts& s = run.start;
      const TDateTime start = EncodeDateTime(s.Year, s.Month, s.Day, s.Hour, s.Minute, s.Second, s.MSec);
      // Texts kept by the caller stay as they were given while the next ones are made.
      std::vector<QString> kept;
      for (int k = 0; k < run.count; ++k) {
        const TDateTime t = IncSecond(start, k * run.step);
        kept.push_back(texts.LongTime(t));
        ASSERT_EQ(kept.back(), FormatLongTime(t)) << locale << " " << run.step << " s, #" << k;
        ASSERT_EQ(texts.ShortDate(t), FormatShortDate(t)) << locale << " " << run.step << " s, #" << k;
      }
      for (int k = 0; k < run.count; ++k)
        ASSERT_EQ(kept[k], FormatLongTime(IncSecond(start, k * run.step))) << locale << " kept #" << k;
    }
    EXPECT_EQ(texts.LongTime(std::numeric_limits<double>::quiet_NaN()), QString());
  }

  // Every locale's pictures, their words and designators included, over a day and a half.
  QList<QLocale> all =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
  QStringList differ;
  const TDateTime start = EncodeDateTime(2024, 6, 30, 0, 0, 1);
  for (const QLocale& locale : all) {
    SetLocaleForTesting(locale);
    DateTimeTexts texts;
    for (int k = 0; k < 40; ++k) {
      const TDateTime t = IncSecond(start, k * 3601);
      if (texts.LongTime(t) != FormatLongTime(t) || texts.ShortDate(t) != FormatShortDate(t))
        differ << locale.name() + QLatin1Char(' ') + FormatShortDate(t) + QLatin1Char(' ') +
                      FormatLongTime(t);
    }
  }
  EXPECT_TRUE(differ.isEmpty()) << differ.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DateTimeTest, StrToDateTimeReadsTheUsersDatesAndTimes) {
  struct Case {
    const char* locale;
    const char* text;
    DateTimeParts expected;
  };
  const Case good[] = {
      {"en_US", "3/5/24 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"en_US", "3/5/2024 2:07:09 PM", {2024, 3, 5, 14, 7, 9}},
      {"en_US", "3/5/24 12:00:00 AM", {2024, 3, 5, 0, 0, 0}},
      {"en_US", "03/05/2024", {2024, 3, 5}},
      {"en_GB", "05/03/2024 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"en_GB", " 5/3/2024  14:07 ", {2024, 3, 5, 14, 7, 0}},
      {"en_GB", "05/03/2024 14:07:09.25", {2024, 3, 5, 14, 7, 9, 250}},
      {"de_DE", "05.03.24 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"fi_FI", "5.3.2024 14.07.09", {2024, 3, 5, 14, 7, 9}},
      {"fi_FI", "5.3.2024 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"zh_TW", "2024/3/5 下午2:07:09", {2024, 3, 5, 14, 7, 9}},
      {"ko_KR", "24. 3. 5. 오후 2:07:09", {2024, 3, 5, 14, 7, 9}},
      {"bg_BG", "5.03.24 г. 14:07:09 ч.", {2024, 3, 5, 14, 7, 9}},
      {"bg_BG", "5.03.24 14:07:09", {2024, 3, 5, 14, 7, 9}},
      {"fr_CA", "2024-03-05 15 h 07 h 09", {2024, 3, 5, 15, 7, 9}},
      {"nds_DE", "5.03.24 Kl. 15.07.09", {2024, 3, 5, 15, 7, 9}},
      {"ee_GH", "3/5/24 ɣetrɔ ga 3:07:09", {2024, 3, 5, 15, 7, 9}},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.text);
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    TDateTime expected = 0;
    ASSERT_TRUE(TryEncodeDateTime(c.expected, expected));
    EXPECT_DOUBLE_EQ(StrToDateTime(Str(c.text)), expected);
  }
  // A time of day alone is that time on day 0.
  SetLocaleForTesting(QLocale(QStringLiteral("en_GB")));
  EXPECT_DOUBLE_EQ(StrToDateTime(QStringLiteral("18:00")), 0.75);

  const Case bad[] = {
      {"en_GB", "", {}},
      {"en_GB", "   ", {}},
      {"en_GB", "abc", {}},
      {"en_GB", "31/02/2024", {}},
      {"en_GB", "05/03/2024 25:00:00", {}},
      {"en_GB", "05/03/2024 12:60", {}},
      {"en_GB", "05/03/2024 14:07:09 junk", {}},
      {"en_GB", "05/03/2024 14", {}},
      {"en_GB", "05-03-2024", {}},
      {"en_US", "3/5/2024 13:00 PM", {}},
      {"de_DE", "3/5/2024 14:07:09", {}},  // another locale's format
      {"de_DE", "05.03.", {}},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.text);
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_THROW(StrToDateTime(Str(c.text)), EConvertError);
  }
  EXPECT_EQ(ConversionMessage([] { StrToDateTime(QStringLiteral("abc")); }),
            "'abc' is not a valid date and time");
}

// What the program writes into a table, date and time, reads back to the same second in every
// locale there is, whatever words and separators its time picture uses ("15 h 07 h 09",
// "Kl. 15.07.09").
TEST_F(DateTimeTest, WrittenDatesAndTimesReadBackInEveryLocale) {
  const TDateTime times[] = {EncodeDateTime(2024, 3, 5, 15, 7, 9), EncodeDateTime(2031, 12, 31, 0, 0, 0),
                             EncodeDateTime(2000, 1, 1, 12, 59, 59)};
  QList<QLocale> locales =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyCountry);
  locales << QLocale::c();
  ASSERT_GT(locales.size(), 500);
  QStringList failed;
  for (const QLocale& locale : locales) {
    SetLocaleForTesting(locale);
    for (TDateTime t : times) {
      for (const QString& time : {FormatLongTime(t), FormatHHNNSS(t)}) {
        const QString text = FormatShortDate(t) + QLatin1Char(' ') + time;
        TDateTime read = 0;
        try {
          read = StrToDateTime(text);
        } catch (const EConvertError&) {
        }
        if (read != t) failed << locale.name() + QStringLiteral(": ") + text;
      }
    }
  }
  EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
