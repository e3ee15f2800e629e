#include "DateTime.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kJulianDayOfEpoch = 2415019;  // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;

// ---------------------------------------------------------------------------------------------
// Date and time format pictures (QDateTime's letters), split into fields and literal text.

enum class FieldKind { Literal, Day, Month, Year, Hour12, Hour24, Minute, Second, MSec, AmPm, Zone };

struct FormatField {
  FieldKind kind = FieldKind::Literal;
  int width = 0;       // how many letters: dd = 2, MMM = 3, yy = 2 ...
  bool lower = false;  // "ap" rather than "AP", "h" rather than "H"
  QString text;        // for literals
};

using FormatFields = std::vector<FormatField>;

FormatFields SplitFormat(const QString& format) {
  FormatFields fields;
  auto addLiteral = [&](const QString& s) {
    if (!fields.empty() && fields.back().kind == FieldKind::Literal)
      fields.back().text += s;
    else
      fields.push_back({FieldKind::Literal, 0, false, s});
  };
  const int n = format.size();
  int i = 0;
  while (i < n) {
    const QChar c = format[i];
    if (c == QLatin1Char('\'')) {
      // Quoted literal; two quotes in a row stand for one.
      if (i + 1 < n && format[i + 1] == QLatin1Char('\'')) {
        addLiteral(QStringLiteral("'"));
        i += 2;
        continue;
      }
      QString lit;
      ++i;
      while (i < n) {
        if (format[i] == QLatin1Char('\'')) {
          if (i + 1 < n && format[i + 1] == QLatin1Char('\'')) {
            lit += QLatin1Char('\'');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        lit += format[i++];
      }
      addLiteral(lit);
      continue;
    }
    int run = 1;
    while (i + run < n && format[i + run] == c) ++run;
    const char ch = c.toLatin1();
    switch (ch) {
      case 'd':
      case 'M': {
        const int w = std::min(run, 4);
        fields.push_back({ch == 'd' ? FieldKind::Day : FieldKind::Month, w, false, {}});
        i += w;
        continue;
      }
      case 'y':
        if (run >= 4) {
          fields.push_back({FieldKind::Year, 4, false, {}});
          i += 4;
        } else if (run >= 2) {
          fields.push_back({FieldKind::Year, 2, false, {}});
          i += 2;
        } else {
          addLiteral(QString(c));
          ++i;
        }
        continue;
      case 'h':
      case 'H':
      case 'm':
      case 's': {
        const int w = std::min(run, 2);
        FieldKind kind = FieldKind::Second;
        if (ch == 'h') kind = FieldKind::Hour12;  // until it turns out there is no AM/PM
        if (ch == 'H') kind = FieldKind::Hour24;
        if (ch == 'm') kind = FieldKind::Minute;
        fields.push_back({kind, w, ch == 'h', {}});
        i += w;
        continue;
      }
      case 'z': {
        const int w = run >= 3 ? 3 : 1;
        fields.push_back({FieldKind::MSec, w, false, {}});
        i += w;
        continue;
      }
      case 't':
        fields.push_back({FieldKind::Zone, 1, false, {}});
        ++i;
        continue;
      case 'A':
      case 'a': {
        const bool pair =
            i + 1 < n && (format[i + 1] == QLatin1Char('P') || format[i + 1] == QLatin1Char('p'));
        fields.push_back({FieldKind::AmPm, pair ? 2 : 1, ch == 'a', {}});
        i += pair ? 2 : 1;
        continue;
      }
      default:
        addLiteral(QString(c));
        ++i;
        continue;
    }
  }
  // "h" counts the hours of a 12-hour clock only beside an AM/PM designator.
  const bool twelveHour = std::any_of(fields.begin(), fields.end(),
                                      [](const FormatField& f) { return f.kind == FieldKind::AmPm; });
  if (!twelveHour)
    for (FormatField& f : fields)
      if (f.kind == FieldKind::Hour12) f.kind = FieldKind::Hour24;
  return fields;
}

QString JoinFormat(const FormatFields& fields) {
  QString out;
  for (const FormatField& f : fields) {
    switch (f.kind) {
      case FieldKind::Literal: {
        // Letters and quotes must be quoted to stay literal; the rest stands as it is.
        QString quoted;
        auto closeQuote = [&] {
          if (!quoted.isEmpty()) out += QLatin1Char('\'') + quoted + QLatin1Char('\'');
          quoted.clear();
        };
        for (QChar c : f.text) {
          if (c == QLatin1Char('\''))
            quoted += QStringLiteral("''");
          else if (c.isLetter())
            quoted += c;
          else {
            closeQuote();
            out += c;
          }
        }
        closeQuote();
        break;
      }
      case FieldKind::Day:
        out += QString(f.width, QLatin1Char('d'));
        break;
      case FieldKind::Month:
        out += QString(f.width, QLatin1Char('M'));
        break;
      case FieldKind::Year:
        out += QString(f.width, QLatin1Char('y'));
        break;
      case FieldKind::Hour12:
        out += QString(f.width, QLatin1Char('h'));
        break;
      case FieldKind::Hour24:
        out += QString(f.width, QLatin1Char(f.lower ? 'h' : 'H'));
        break;
      case FieldKind::Minute:
        out += QString(f.width, QLatin1Char('m'));
        break;
      case FieldKind::Second:
        out += QString(f.width, QLatin1Char('s'));
        break;
      case FieldKind::MSec:
        out += QString(f.width, QLatin1Char('z'));
        break;
      case FieldKind::AmPm:
        out += f.lower ? (f.width == 2 ? QStringLiteral("ap") : QStringLiteral("a"))
                       : (f.width == 2 ? QStringLiteral("AP") : QStringLiteral("A"));
        break;
      case FieldKind::Zone:
        out += QLatin1Char('t');
        break;
    }
  }
  return out;
}

bool IsHour(FieldKind k) { return k == FieldKind::Hour12 || k == FieldKind::Hour24; }

// The time picture the program shows: the locale's own, without the time zone (a local clock
// reading has none) and always with seconds. Locales whose short time lacks seconds get them
// after the minutes, joined the way hours and minutes are.
QString LongTimeFromLocale(const QString& localeShortTime) {
  FormatFields fields;
  for (const FormatField& f : SplitFormat(localeShortTime))
    if (f.kind != FieldKind::Zone) fields.push_back(f);
  // Brackets and blanks that only surrounded the zone go with it.
  QString joined = JoinFormat(fields);
  joined.remove(QStringLiteral("()")).remove(QStringLiteral("[]"));
  fields = SplitFormat(joined.simplified());

  int hour = -1, minute = -1;
  bool hasSeconds = false;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    if (IsHour(fields[i].kind) && hour < 0) hour = i;
    if (fields[i].kind == FieldKind::Minute && minute < 0) minute = i;
    if (fields[i].kind == FieldKind::Second) hasSeconds = true;
  }
  if (hour < 0 || minute < 0 || minute < hour) return QStringLiteral("HH:mm:ss");
  if (!hasSeconds) {
    QString sep = QStringLiteral(":");
    if (minute == hour + 2 && fields[hour + 1].kind == FieldKind::Literal) sep = fields[hour + 1].text;
    fields.insert(fields.begin() + minute + 1, {FieldKind::Second, 2, false, {}});
    fields.insert(fields.begin() + minute + 1, {FieldKind::Literal, 0, false, sep});
  }
  return JoinFormat(fields);
}

QChar TimeSeparatorOf(const QString& timeFormat) {
  const FormatFields fields = SplitFormat(timeFormat);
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
  f.timeSeparator = TimeSeparatorOf(f.longTime);
  f.shortDateFields = SplitFormat(f.shortDate);
  f.longTimeFields = SplitFormat(f.longTime);
  return f;
}

std::optional<LocaleFacts>& FactsSlot() {
  static std::optional<LocaleFacts> facts;
  return facts;
}

const LocaleFacts& Facts() {
  auto& slot = FactsSlot();
  if (!slot) slot = MakeFacts(QLocale::system());
  return *slot;
}

// ---------------------------------------------------------------------------------------------
// Formatting.

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

QString FormatParts(const FormatFields& fields, const DateTimeParts& p) {
  const QLocale& loc = Facts().locale;
  QString out;
  for (const FormatField& f : fields) {
    switch (f.kind) {
      case FieldKind::Literal:
        out += f.text;
        break;
      case FieldKind::Day:
        if (f.width <= 2) {
          out += f.width == 2 ? TwoDigits(p.Day) : QString::number(p.Day);
        } else {
          const int dow = QDate(p.Year, p.Month, p.Day).dayOfWeek();
          out += loc.dayName(dow, f.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        }
        break;
      case FieldKind::Month:
        if (f.width <= 2)
          out += f.width == 2 ? TwoDigits(p.Month) : QString::number(p.Month);
        else
          out += loc.monthName(p.Month, f.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        break;
      case FieldKind::Year:
        out += f.width == 2 ? TwoDigits(p.Year % 100)
                            : QString::number(p.Year).rightJustified(4, QLatin1Char('0'));
        break;
      case FieldKind::Hour12: {
        const int h = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
        out += f.width == 2 ? TwoDigits(h) : QString::number(h);
        break;
      }
      case FieldKind::Hour24:
        out += f.width == 2 ? TwoDigits(p.Hour) : QString::number(p.Hour);
        break;
      case FieldKind::Minute:
        out += f.width == 2 ? TwoDigits(p.Minute) : QString::number(p.Minute);
        break;
      case FieldKind::Second:
        out += f.width == 2 ? TwoDigits(p.Second) : QString::number(p.Second);
        break;
      case FieldKind::MSec:
        out += f.width == 3 ? QString::number(p.MSec).rightJustified(3, QLatin1Char('0'))
                            : QString::number(p.MSec);
        break;
      case FieldKind::AmPm: {
        QString t = p.Hour < 12 ? loc.amText() : loc.pmText();
        if (t.isEmpty()) t = p.Hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        out += f.lower ? t.toLower() : t;
        break;
      }
      case FieldKind::Zone:
        break;
    }
  }
  return out;
}

QString FormatWith(const FormatFields& fields, TDateTime t) {
  DateTimeParts parts;
  if (!DecodeDateTime(t, parts)) return {};
  return FormatParts(fields, parts);
}

// ---------------------------------------------------------------------------------------------
// Reading dates and times. The reader is lenient where people are (blanks, one or two digits,
// either case) and strict where another locale's text would be misread (the order of the fields
// and the separators between them).

bool IsBlank(QChar c) { return c.isSpace() || c.category() == QChar::Other_Format; }

struct Cursor {
  const QString& s;
  int pos = 0;
  bool AtEnd() const { return pos >= s.size(); }
  void SkipBlanks() {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
  }
  // Reads 1..maxLen ASCII digits.
  bool Number(int maxLen, int& value, int& length) {
    value = 0;
    length = 0;
    while (pos < s.size() && length < maxLen && s[pos] >= QLatin1Char('0') && s[pos] <= QLatin1Char('9')) {
      value = value * 10 + (s[pos].unicode() - '0');
      ++pos;
      ++length;
    }
    return length > 0;
  }
  // Matches the literal's visible characters, blanks in either text being optional.
  bool Literal(const QString& lit) {
    const int start = pos;
    for (QChar c : lit) {
      if (IsBlank(c)) continue;
      SkipBlanks();
      if (pos >= s.size() || s[pos].toCaseFolded() != c.toCaseFolded()) {
        pos = start;
        return false;
      }
      ++pos;
    }
    return true;
  }
  // Matches the longest of `words` (case-insensitive); returns its index or -1.
  int Word(const QStringList& words) {
    int best = -1, bestLen = 0;
    for (int i = 0; i < words.size(); ++i) {
      const QString& w = words[i];
      if (w.isEmpty() || w.size() <= bestLen) continue;
      if (s.midRef(pos, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
        best = i;
        bestLen = w.size();
      }
    }
    pos += bestLen;
    return best;
  }
};

int NominalWidth(const FormatField& f) { return f.kind == FieldKind::Year ? f.width : 2; }

bool IsNumericDateField(const FormatField& f) {
  return (f.kind == FieldKind::Day || f.kind == FieldKind::Month) ? f.width <= 2 : f.kind == FieldKind::Year;
}

// A two-digit year means the one within fifty years back and forty-nine ahead of today.
int WindowedYear(int yy) {
  const int pivot = QDate::currentDate().year() - 50;
  int year = pivot - pivot % 100 + yy;
  if (year < pivot) year += 100;
  return year;
}

bool ParseDate(Cursor& c, const FormatFields& fields, QDate& date) {
  const QLocale& loc = Facts().locale;
  int year = -1, month = -1, day = -1;
  int lastField = -1;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i)
    if (fields[i].kind != FieldKind::Literal) lastField = i;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    const FormatField& f = fields[i];
    if (f.kind == FieldKind::Literal) {
      // What follows the last field ("г.", a closing dot) may be left out.
      if (!c.Literal(f.text) && i < lastField) return false;
      continue;
    }
    c.SkipBlanks();
    if (IsNumericDateField(f)) {
      // Fields written back to back ("yyyyMMdd") are told apart by their width alone.
      const bool packed = i + 1 < static_cast<int>(fields.size()) && IsNumericDateField(fields[i + 1]);
      const int maxLen = packed ? NominalWidth(f) : (f.kind == FieldKind::Year ? 4 : 2);
      int value = 0, length = 0;
      if (!c.Number(maxLen, value, length)) return false;
      if (packed && length != maxLen) return false;
      if (f.kind == FieldKind::Day) day = value;
      if (f.kind == FieldKind::Month) month = value;
      if (f.kind == FieldKind::Year) year = length <= 2 ? WindowedYear(value) : value;
    } else if (f.kind == FieldKind::Month) {
      QStringList names;
      for (int m = 1; m <= 12; ++m)
        names << loc.monthName(m, QLocale::LongFormat) << loc.monthName(m, QLocale::ShortFormat)
              << loc.standaloneMonthName(m, QLocale::LongFormat)
              << loc.standaloneMonthName(m, QLocale::ShortFormat);
      const int found = c.Word(names);
      if (found < 0) return false;
      month = found / 4 + 1;
    } else if (f.kind == FieldKind::Day) {
      QStringList names;
      for (int d = 1; d <= 7; ++d)
        names << loc.dayName(d, QLocale::LongFormat) << loc.dayName(d, QLocale::ShortFormat);
      if (c.Word(names) < 0) return false;
    }
    // Time fields do not belong in a date picture; they are passed over.
  }
  if (year < 1 || year > 9999 || month < 0 || day < 0) return false;
  date = QDate(year, month, day);
  return date.isValid();
}

bool ParseTime(Cursor& c, qint64& msOfDay) {
  const LocaleFacts& facts = Facts();
  QStringList designators{facts.locale.amText(), facts.locale.pmText(), QStringLiteral("AM"),
                          QStringLiteral("PM")};
  auto designator = [&]() -> int {
    const int found = c.Word(designators);
    return found < 0 ? -1 : found % 2;  // 0 am, 1 pm
  };
  c.SkipBlanks();
  int ampm = designator();
  c.SkipBlanks();
  int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
  auto separator = [&]() {
    if (c.AtEnd()) return false;
    const QChar ch = c.s[c.pos];
    if (ch == QLatin1Char(':') || ch == facts.timeSeparator) {
      ++c.pos;
      return true;
    }
    return false;
  };
  if (!c.Number(2, hour, len) || !separator() || !c.Number(2, minute, len)) return false;
  const int beforeSeconds = c.pos;
  if (separator()) {
    if (!c.Number(2, second, len)) return false;
    const int beforeFraction = c.pos;
    if (!c.AtEnd() && (c.s[c.pos] == QLatin1Char('.') || c.s[c.pos] == facts.decimal)) {
      ++c.pos;
      int fraction = 0;
      if (c.Number(3, fraction, len)) {
        msec = len == 1 ? fraction * 100 : len == 2 ? fraction * 10 : fraction;
      } else {
        c.pos = beforeFraction;
      }
    }
  } else {
    c.pos = beforeSeconds;
  }
  c.SkipBlanks();
  if (ampm < 0) {
    ampm = designator();
    c.SkipBlanks();
  }
  // Literal text that the locale's time picture ends with ("ч.") may follow.
  const FormatFields& fields = facts.longTimeFields;
  if (!fields.empty() && fields.back().kind == FieldKind::Literal) c.Literal(fields.back().text);

  if (ampm >= 0) {
    if (hour > 12) return false;
    hour = hour % 12 + (ampm == 1 ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  return true;
}

TDateTime FromDayAndMs(qint64 day, qint64 msOfDay) {
  const double fraction = static_cast<double>(msOfDay) / kMsPerDay;
  // Before the epoch the fraction still counts forward from the day's midnight.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

int DigitValue(QChar c, int base) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (base == 16 && u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

[[noreturn]] void ConvertError(const QString& text, const char* what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}

// Exact decimal digits of |value| in fixed notation: integer part and fraction part.
// Forty-odd more decimals than any caller keeps are enough to decide every rounding exactly.
struct DecimalDigits {
  std::string integer;
  std::string fraction;
};

DecimalDigits ExactDigits(double magnitude) {
  std::array<char, 512> buf{};
  const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, 64);
  const std::string s(buf.data(), r.ptr);
  const auto dot = s.find('.');
  DecimalDigits d;
  d.integer = s.substr(0, dot);
  d.fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  return d;
}

// Adds one unit in the last place of a digit string; returns true when it carried out of it.
bool IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

QString ScientificText(double magnitude, bool negative, int precision, QChar decimal) {
  // Significant digits rounded half away from zero, then d.ddddE+x.
  const DecimalDigits d = ExactDigits(magnitude);
  const std::string all = d.integer + d.fraction;
  const auto first = all.find_first_not_of('0');
  int exponent = static_cast<int>(d.integer.size()) - 1 - static_cast<int>(first);
  std::string kept = all.substr(first, precision);
  kept.resize(precision, '0');
  const size_t next = first + precision;
  if (next < all.size() && all[next] >= '5' && IncrementDigits(kept)) {
    kept.insert(kept.begin(), '1');
    kept.pop_back();
    ++exponent;
  }
  QString out = negative ? QStringLiteral("-") : QString();
  out += QLatin1Char(kept[0]);
  if (precision > 1) out += decimal + QString::fromLatin1(kept.c_str() + 1);
  out += QLatin1String(exponent < 0 ? "E-" : "E+");
  out += QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TryEncodeDateTime(const DateTimeParts& p, TDateTime& result) {
  if (p.Year < 1 || p.Year > 9999) return false;
  const QDate date(p.Year, p.Month, p.Day);
  if (!date.isValid()) return false;
  if (p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 || p.Second < 0 || p.Second > 59 ||
      p.MSec < 0 || p.MSec > 999)
    return false;
  const qint64 ms = ((p.Hour * 60LL + p.Minute) * 60 + p.Second) * 1000 + p.MSec;
  result = FromDayAndMs(date.toJulianDay() - kJulianDayOfEpoch, ms);
  return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime t = 0;
  if (!TryEncodeDateTime({year, month, day, hour, minute, second, msec}, t))
    throw EConvertError("Invalid argument to date encode");
  return t;
}

bool DecodeDateTime(TDateTime t, DateTimeParts& parts) {
  if (!std::isfinite(t) || t < kMinDateTime || t >= kMaxDateTimeExclusive) return false;
  const double whole = std::trunc(t);
  qint64 day = static_cast<qint64>(whole);
  qint64 ms = std::llround(std::fabs(t - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight, whichever side of the epoch.
    ms -= kMsPerDay;
    day += 1;
  }
  if (day >= static_cast<qint64>(kMaxDateTimeExclusive)) return false;
  const QDate date = QDate::fromJulianDay(kJulianDayOfEpoch + day);
  if (!date.isValid()) return false;
  parts.Year = date.year();
  parts.Month = date.month();
  parts.Day = date.day();
  parts.Hour = static_cast<int>(ms / 3600000);
  parts.Minute = static_cast<int>(ms / 60000 % 60);
  parts.Second = static_cast<int>(ms / 1000 % 60);
  parts.MSec = static_cast<int>(ms % 1000);
  return true;
}

TDateTime DateTimeFromQt(const QDateTime& dt) {
  if (!dt.isValid()) return 0;
  const QDateTime local = dt.toLocalTime();
  return FromDayAndMs(local.date().toJulianDay() - kJulianDayOfEpoch, local.time().msecsSinceStartOfDay());
}

QDateTime DateTimeToQt(TDateTime t) {
  DateTimeParts p;
  if (!DecodeDateTime(t, p)) return {};
  return QDateTime(QDate(p.Year, p.Month, p.Day), QTime(p.Hour, p.Minute, p.Second, p.MSec), Qt::LocalTime);
}

double DateTimeToMSecsSinceEpoch(TDateTime t) {
  const QDateTime dt = DateTimeToQt(t);
  if (!dt.isValid()) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(dt.toMSecsSinceEpoch());
}

TDateTime DateTimeFromMSecsSinceEpoch(double ms) {
  // Far beyond the years a TDateTime holds; also keeps the conversion to an integer defined.
  constexpr double kLimit = 400000.0 * 365.25 * kMsPerDay;
  if (!std::isfinite(ms) || std::fabs(ms) > kLimit) return std::numeric_limits<double>::quiet_NaN();
  return DateTimeFromQt(QDateTime::fromMSecsSinceEpoch(std::llround(ms), Qt::LocalTime));
}

QLocale UserLocale() { return Facts().locale; }

void SetLocaleForTesting(const QLocale& locale) { FactsSlot() = MakeFacts(locale); }

void RestoreSystemLocale() { FactsSlot().reset(); }

QChar LocaleDecimalSeparator() { return Facts().decimal; }
QString ShortDateFormat() { return Facts().shortDate; }
QString LongTimeFormat() { return Facts().longTime; }
QChar TimeSeparator() { return Facts().timeSeparator; }

QString FloatToStrF(double value, TFloatFormat, int precision, int digits) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  const QChar decimal = Facts().decimal;
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  DecimalDigits d = ExactDigits(magnitude);
  const int intLen = d.integer == "0" ? 0 : static_cast<int>(d.integer.size());
  if (intLen > precision) return ScientificText(magnitude, negative, precision, decimal);

  // Decimals kept: `digits`, unless the significant digits run out first.
  int keep = digits;
  if (intLen > 0) {
    keep = std::min(digits, precision - intLen);
  } else {
    const auto firstSignificant = d.fraction.find_first_not_of('0');
    if (firstSignificant != std::string::npos)
      keep = std::min(digits, static_cast<int>(firstSignificant) + precision);
  }
  std::string integer = d.integer;
  std::string fraction = d.fraction.substr(0, keep);
  if (static_cast<size_t>(keep) < d.fraction.size() && d.fraction[keep] >= '5') {
    if (IncrementDigits(fraction) && IncrementDigits(integer)) integer.insert(integer.begin(), '1');
  }
  fraction.resize(digits, '0');

  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  QString out = negative && !zero ? QStringLiteral("-") : QString();
  out += QString::fromLatin1(integer.c_str());
  if (digits > 0) out += decimal + QString::fromLatin1(fraction.c_str());
  return out;
}

QString FormatShortDate(TDateTime t) { return FormatWith(Facts().shortDateFields, t); }
QString FormatLongTime(TDateTime t) { return FormatWith(Facts().longTimeFields, t); }

QString FormatHHNNSS(TDateTime t) {
  DateTimeParts p;
  if (!DecodeDateTime(t, p)) return {};
  const QChar sep = Facts().timeSeparator;
  return TwoDigits(p.Hour) + sep + TwoDigits(p.Minute) + sep + TwoDigits(p.Second);
}

QString FormatDateTimeWith(const QString& format, TDateTime t) { return FormatWith(SplitFormat(format), t); }

int StrToInt(const QString& text) {
  int i = 0;
  const int n = text.size();
  while (i < n && text[i].isSpace()) ++i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  int base = 10;
  if (i < n && text[i] == QLatin1Char('$')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == QLatin1Char('0') &&
             (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
    base = 16;
    i += 2;
  }
  if (i >= n) ConvertError(text, "integer value");
  // Decimal numbers must fit a 32-bit integer; hexadecimal ones may use all 32 bits.
  const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
  qint64 value = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) ConvertError(text, "integer value");
    value = value * base + digit;
    if (value > limit) ConvertError(text, "integer value");
  }
  // Two's complement: "$FFFFFFFF" is -1, as a 32-bit pattern should be.
  const auto bits = static_cast<uint32_t>(value);
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

double StrToFloat(const QString& text) {
  const QString s = text.trimmed();
  const QChar decimal = Facts().decimal;
  // Checked by hand so that only the locale's separator is taken, then handed over in C notation.
  std::string plain;
  plain.reserve(s.size());
  int i = 0;
  const int n = s.size();
  auto digit = [&](int k) { return k < n && s[k] >= QLatin1Char('0') && s[k] <= QLatin1Char('9'); };
  if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+'))) {
    if (s[i] == QLatin1Char('-')) plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  while (digit(i)) {
    plain += static_cast<char>(s[i++].unicode());
    ++mantissaDigits;
  }
  if (i < n && s[i] == decimal) {
    plain += '.';
    ++i;
    while (digit(i)) {
      plain += static_cast<char>(s[i++].unicode());
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) ConvertError(text, "floating point value");
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    plain += 'e';
    ++i;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
      plain += static_cast<char>(s[i++].unicode());
    if (!digit(i)) ConvertError(text, "floating point value");
    while (digit(i)) plain += static_cast<char>(s[i++].unicode());
  }
  if (i != n) ConvertError(text, "floating point value");

  double value = 0;
  const char* begin = plain.data();
  if (*begin == '-') ++begin;
  const auto r = std::from_chars(begin, plain.data() + plain.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is an error.
    const auto e = plain.find('e');
    if (e == std::string::npos || plain[e + 1] != '-') ConvertError(text, "floating point value");
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
    ConvertError(text, "floating point value");
  }
  return plain[0] == '-' ? -value : value;
}

TDateTime StrToDateTime(const QString& text) {
  const LocaleFacts& facts = Facts();
  Cursor c{text};
  c.SkipBlanks();
  if (c.AtEnd()) ConvertError(text, "date and time");

  QDate date;
  const int start = c.pos;
  if (ParseDate(c, facts.shortDateFields, date)) {
    qint64 ms = 0;
    c.SkipBlanks();
    if (!c.AtEnd()) {
      if (!ParseTime(c, ms)) ConvertError(text, "date and time");
      c.SkipBlanks();
      if (!c.AtEnd()) ConvertError(text, "date and time");
    }
    return FromDayAndMs(date.toJulianDay() - kJulianDayOfEpoch, ms);
  }
  // A time of day alone stands for that time on day 0.
  c.pos = start;
  qint64 ms = 0;
  if (!ParseTime(c, ms)) ConvertError(text, "date and time");
  c.SkipBlanks();
  if (!c.AtEnd()) ConvertError(text, "date and time");
  return FromDayAndMs(0, ms);
}
