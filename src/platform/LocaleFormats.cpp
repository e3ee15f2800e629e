/*
 * Works out once, for the locale in force, the decimal separator, the date and time pictures and
 * the time separator, and keeps them in one lazily built static slot. Every accessor goes through
 * Facts(), which fills the slot from QLocale::system() on first use. SetLocaleForTesting fills it
 * with another locale instead, and RestoreSystemLocale empties it so the next call rebuilds from
 * the system. The long time picture is derived by splitting the locale's short one, dropping the
 * zone and adding seconds where they are missing. DeriveLocaleDateOrder stands apart and reads
 * only the string it is given.
 */
#include "LocaleFormats.h"

#include <optional>

#include "FormatPicture.h"

using namespace kv527::formatpicture;

namespace {

// The time picture the program shows: the locale's own, without the time zone (a local clock
// reading has none) and always with seconds. Locales whose short time lacks seconds get them
// after the minutes, joined the way hours and minutes are.
QString LongTimeFromLocale(const QString& localeShortTime) {
  FormatFields fields;
  for (const FormatField& f : SplitFormat(localeShortTime))
    if (f.kind != FieldKind::Zone) fields.push_back(f);
  // Brackets and blanks that only surrounded the zone go with it.
  QString joined = JoinFormat(fields);
  // Dropping the zone from "HH:mm (t)" leaves "HH:mm ()": the empty brackets go here, and
  // simplified() collapses the blanks and trims the ends before the fields are split again.
  joined.remove(QStringLiteral("()")).remove(QStringLiteral("[]"));
  fields = SplitFormat(joined.simplified());

  int hour = -1, minute = -1;
  bool hasSeconds = false;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    if (IsHour(fields[i].kind) && hour < 0) hour = i;
    if (fields[i].kind == FieldKind::Minute && minute < 0) minute = i;
    if (fields[i].kind == FieldKind::Second) hasSeconds = true;
  }
  // With no hour, no minute, or the minute before the hour, there is no place to put seconds, so a
  // fixed 24-hour picture is used.
  if (hour < 0 || minute < 0 || minute < hour) return QStringLiteral("HH:mm:ss");
  if (!hasSeconds) {
    QString sep = QStringLiteral(":");
    // Hours and minutes count as joined only by a single literal between them; "H.mm" gives "."
    // and so "H.mm.ss".
    if (minute == hour + 2 && fields[hour + 1].kind == FieldKind::Literal) sep = fields[hour + 1].text;
    // Both go in at minute + 1, seconds first, so the separator inserted after lands between
    // minutes and seconds: "h:mm AP" becomes "h:mm:ss AP".
    fields.insert(fields.begin() + minute + 1, {FieldKind::Second, 2, false, {}});
    fields.insert(fields.begin() + minute + 1, {FieldKind::Literal, 0, false, sep});
  }
  return JoinFormat(fields);
}

QChar TimeSeparatorOf(const QString& timeFormat) {
  const FormatFields fields = SplitFormat(timeFormat);
  // Only an hour, one literal and a minute in a row count, and the trimmed literal must be one
  // non-alphanumeric character; in "HH 'h' mm" the separator is a letter, so ':' is returned.
  for (size_t i = 0; i + 2 < fields.size(); ++i) {
    if (IsHour(fields[i].kind) && fields[i + 1].kind == FieldKind::Literal &&
        fields[i + 2].kind == FieldKind::Minute) {
      const QString sep = fields[i + 1].text.trimmed();
      if (sep.size() == 1 && !sep[0].isLetterOrNumber()) return sep[0];
    }
  }
  return QLatin1Char(':');
}

// ---------------------------------------------------------------------------------------------
// The locale in force and what the conversions need of it, worked out once.

struct LocaleFacts {
  QLocale locale;
  QChar decimal;
  QString shortDate;
  QString longTime;
  QChar timeSeparator;
  FormatFields shortDateFields;
  FormatFields longTimeFields;
};

LocaleFacts MakeFacts(const QLocale& locale) {
  LocaleFacts f;
  f.locale = locale;
  f.decimal = locale.decimalPoint();
  if (locale.language() == QLocale::C) {
    // The "C" locale: the POSIX date picture with a four-digit year, a 24-hour clock.
    f.shortDate = QStringLiteral("MM/dd/yyyy");
    f.longTime = QStringLiteral("HH:mm:ss");
  } else {
    f.shortDate = locale.dateFormat(QLocale::ShortFormat);
    f.longTime = LongTimeFromLocale(locale.timeFormat(QLocale::ShortFormat));
  }
  // Read from the derived long time, so the "C" locale and the fallback picture both give ':'.
  f.timeSeparator = TimeSeparatorOf(f.longTime);
  f.shortDateFields = SplitFormat(f.shortDate);
  f.longTimeFields = SplitFormat(f.longTime);
  return f;
}

std::optional<LocaleFacts>& FactsSlot() {
  // Empty until Facts() first runs, and emptied again by RestoreSystemLocale.
  static std::optional<LocaleFacts> facts;
  return facts;
}

const LocaleFacts& Facts() {
  auto& slot = FactsSlot();
  if (!slot) slot = MakeFacts(QLocale::system());
  return *slot;
}
}  // namespace

QLocale UserLocale() { return Facts().locale; }

void SetLocaleForTesting(const QLocale& locale) { FactsSlot() = MakeFacts(locale); }

// After the reset, references taken earlier from ShortDateFields or LongTimeFields point into
// destroyed facts; the next accessor builds new ones.
void RestoreSystemLocale() { FactsSlot().reset(); }

QChar LocaleDecimalSeparator() { return Facts().decimal; }
QString ShortDateFormat() { return Facts().shortDate; }
QString LongTimeFormat() { return Facts().longTime; }
QChar TimeSeparator() { return Facts().timeSeparator; }

namespace kv527::formatpicture {
const FormatFields& ShortDateFields() { return Facts().shortDateFields; }
const FormatFields& LongTimeFields() { return Facts().longTimeFields; }
}  // namespace kv527::formatpicture

TLocaleDateOrder DeriveLocaleDateOrder(const QString& shortDateFormat) {
  // With no candidate separator, Separator stays empty, first stays empty and Order keeps this 2.
  TLocaleDateOrder result{QString(), 2};
  for (const QChar candidate : {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('.'), QLatin1Char(',')}) {
    if (shortDateFormat.contains(candidate)) {
      result.Separator = candidate;
      break;
    }
  }
  QString first;
  QString second;
  if (!result.Separator.isEmpty()) {
    const int end1 = shortDateFormat.indexOf(result.Separator);
    // Both pieces keep their trailing separator: for "yyyy-mm-dd", first is "yyyy-" and second is
    // "mm-".
    first = shortDateFormat.left(end1 + 1);
    const int end2 = shortDateFormat.indexOf(result.Separator, end1 + 1);
    if (end2 >= 0) second = shortDateFormat.mid(end1 + 1, end2 - end1);
  }
  const auto holds = [](const QString& field, char letter) {
    return field.contains(QLatin1Char(letter), Qt::CaseSensitive);
  };
  // Tested case-sensitively against lower-case letters: "yyyy-mm-dd" has y in first and m in
  // second, giving 3.
  if (holds(first, 'd'))
    result.Order = 1;
  else if (holds(first, 'm'))
    result.Order = 2;
  else if (holds(first, 'y'))
    result.Order = holds(second, 'm') ? 3 : 4;
  return result;
}
