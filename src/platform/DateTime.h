#pragma once
// TDateTime (days since 1899-12-30, the fraction being the time of day) and the text conversions
// the program uses, with the user's locale (QLocale::system()).
#include <QDateTime>
#include <QString>
#include <stdexcept>

using TDateTime = double;

// Raised by a failing conversion; what() says what was wrong.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Local date and time <-> TDateTime.
TDateTime DateTimeFromQt(const QDateTime& dt);
QDateTime DateTimeToQt(TDateTime t);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int msec = 0);
// Qwt's time axis counts milliseconds since 1970-01-01 UTC.
double DateTimeToMSecsSinceEpoch(TDateTime t);
TDateTime DateTimeFromMSecsSinceEpoch(double ms);

// Locale facts.
QChar LocaleDecimalSeparator();
QString ShortDateFormat();  // the user's short date format, in Qt's notation
QString LongTimeFormat();   // the user's long time format, in Qt's notation

// Formatting.
QString FloatToStrF(double value, int digits);  // fixed notation, `digits` decimals, locale separator
QString FormatShortDate(TDateTime t);
QString FormatLongTime(TDateTime t);
QString FormatHHNNSS(TDateTime t);  // "hh:nn:ss"

// Parsing; each raises EConvertError on failure.
int StrToInt(const QString& text);  // decimal, or hex after 0x / 0X (also $)
double StrToFloat(const QString& text);  // locale decimal separator
TDateTime StrToDateTime(const QString& text);  // the user's short date and long time formats
