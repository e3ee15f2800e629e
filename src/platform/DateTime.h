#pragma once
// TDateTime (days since 1899-12-30, the fraction being the time of day) and its text, in the
// user's locale's date and time pictures (LocaleFormats.h).
#include <QDateTime>
#include <QString>
#include <memory>

#include "Errors.h"

using TDateTime = double;

// The range a TDateTime may take: 0001-01-01 00:00 up to (not including) 10000-01-01 00:00.
constexpr TDateTime kMinDateTime = -693593.0;
constexpr TDateTime kMaxDateTimeExclusive = 2958466.0;

struct DateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
};

// Calendar parts <-> TDateTime. The Try forms answer false for a date or time that does not exist
// (a 30th of February, an hour of 24) or lies outside the range above; EncodeDateTime raises
// EConvertError instead.
bool TryEncodeDateTime(const DateTimeParts& parts, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);
// Rounds to the nearest millisecond; false for NaN, infinity or a value outside the range.
bool DecodeDateTime(TDateTime t, DateTimeParts& parts);
// `t` moved by whole seconds. The sum is made in milliseconds and turned into a day count once, so
// the n-th of a run of steps lands on its second as surely as the first: adding a day fraction
// step by step drifts by a millisecond within a few thousand steps. A `t` outside the range is moved
// by day fractions.
TDateTime IncSecond(TDateTime t, qint64 seconds);
// The times `start` + k × `step` seconds, k = 0, 1, 2, …, each the one IncSecond(start, k × step)
// gives, with `start` split into its day and milliseconds once rather than for every k.
class SecondSteps {
 public:
  SecondSteps(TDateTime start, qint64 step);
  TDateTime At(qint64 k) const;

 private:
  TDateTime start_;
  qint64 stepSeconds_;
  bool inRange_;
  qint64 startMs_ = 0;  // milliseconds since the epoch's midnight, on one line through it
};
// Midnight of the day whose date the formatting writes for `t` (which rounds the time to the
// millisecond, so a time a hair before midnight already has the next day's date); NaN for a `t`
// outside the range.
TDateTime DateOf(TDateTime t);

// Local date and time <-> TDateTime. An invalid QDateTime gives 0; a TDateTime outside the range
// gives an invalid QDateTime.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime t);
// The chart's time axis counts milliseconds since 1970-01-01 UTC. A value that has no time gives NaN.
double DateTimeToMSecsSinceEpoch(TDateTime t);
TDateTime DateTimeFromMSecsSinceEpoch(double ms);

// Formatting. A TDateTime outside the range formats as an empty text.
QString FormatShortDate(TDateTime t);
QString FormatLongTime(TDateTime t);
QString FormatHHNNSS(TDateTime t);  // 24-hour "hh:nn:ss" with the locale's time separator
QString FormatDateTimeWith(const QString& format, TDateTime t);

// The texts FormatShortDate and FormatLongTime give, for many times in a row, such as a data set's
// records a fixed step apart: the text of each value a field takes (an hour, a minute, a date) is
// made once and kept, so a time is only split into its fields and joined from kept pieces. It
// keeps the locale's pictures of when it was made.
class DateTimeTexts {
 public:
  DateTimeTexts();
  ~DateTimeTexts();
  DateTimeTexts(const DateTimeTexts&) = delete;
  DateTimeTexts& operator=(const DateTimeTexts&) = delete;

  QString ShortDate(TDateTime t);
  QString LongTime(TDateTime t);

 private:
  class Picture;
  std::unique_ptr<Picture> date_;
  std::unique_ptr<Picture> time_;
};

// Parsing; raises EConvertError on failure.
TDateTime StrToDateTime(const QString& text);  // short date, then optionally a time of day
