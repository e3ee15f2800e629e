#pragma once
// TDateTime (days since 1899-12-30, the fraction being the time of day) and the text conversions
// the program uses, with the user's locale (QLocale::system(); tests put another one in its place).
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <stdexcept>

using TDateTime = double;

// Raised by a failing conversion; what() says what was wrong.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

// Local date and time <-> TDateTime. An invalid QDateTime gives 0; a TDateTime outside the range
// gives an invalid QDateTime.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime t);
// The chart's time axis counts milliseconds since 1970-01-01 UTC. A value that has no time gives NaN.
double DateTimeToMSecsSinceEpoch(TDateTime t);
TDateTime DateTimeFromMSecsSinceEpoch(double ms);

// The locale every conversion below uses: the system's unless a test has put another in its place.
QLocale UserLocale();
void SetLocaleForTesting(const QLocale& locale);
void RestoreSystemLocale();

// Locale facts, in the notation the formatting below understands (QDateTime's format letters:
// d M yy yyyy h H m s z AP, quoted literals).
QChar LocaleDecimalSeparator();
QString ShortDateFormat();  // e.g. "dd/MM/yyyy", "M/d/yy", "yyyy/M/d"
QString LongTimeFormat();   // a time of day with seconds, e.g. "HH:mm:ss", "h:mm:ss AP"
QChar TimeSeparator();      // between hours and minutes in the user's times, usually ':'

// Formatting. A TDateTime outside the range formats as an empty text.
enum TFloatFormat { ffFixed };
// Fixed notation with `digits` decimals (0..18), rounded half away from zero to at most `precision`
// significant digits (1..18), with the locale's decimal separator; a value with more than
// `precision` integer digits is written in scientific notation instead.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FormatShortDate(TDateTime t);
QString FormatLongTime(TDateTime t);
QString FormatHHNNSS(TDateTime t);  // 24-hour "hh:nn:ss" with the locale's time separator
QString FormatDateTimeWith(const QString& format, TDateTime t);

// Parsing; each raises EConvertError on failure.
int StrToInt(const QString& text);             // decimal, or hex after 0x / 0X / $; 32-bit
double StrToFloat(const QString& text);        // the locale's decimal separator
TDateTime StrToDateTime(const QString& text);  // short date, then optionally a time of day
