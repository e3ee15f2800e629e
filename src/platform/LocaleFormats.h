#pragma once
// The user's locale and the formats the program takes from it: the decimal separator, the date and
// time pictures (QDateTime's format letters: d M yy yyyy h H m s z AP, quoted literals) and the date
// order. The locale is QLocale::system() unless a test has put another one in its place.
#include <QChar>
#include <QLocale>
#include <QString>

QLocale UserLocale();
void SetLocaleForTesting(const QLocale& locale);
void RestoreSystemLocale();

QChar LocaleDecimalSeparator();
QString ShortDateFormat();  // e.g. "dd/MM/yyyy", "M/d/yy", "yyyy/M/d"
QString LongTimeFormat();   // a time of day with seconds, e.g. "HH:mm:ss", "h:mm:ss AP"
QChar TimeSeparator();      // between hours and minutes in the user's times, usually ':'

// The date separator (the first of "/", "-", ".", "," that the format holds, or empty) and the
// date order (1 day-month-year, 2 month-day-year, 3 year-month-day, 4 year-day-month) of a short
// date format. Only lower-case d, m and y count.
struct TLocaleDateOrder {
  QString Separator;
  int Order;
};
TLocaleDateOrder DeriveLocaleDateOrder(const QString& shortDateFormat);
