#include "DateTime.h"

#include <QDate>
#include <QTime>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "FormatPicture.h"
#include "LocaleFormats.h"

using namespace kv527::formatpicture;

namespace {

constexpr qint64 kJulianDayOfEpoch = 2415019;  // 1899-12-30
constexpr qint64 kMsPerDay = 86400000;

// ---------------------------------------------------------------------------------------------
// Formatting.

QString TwoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

// The text of one field of a picture.
QString FieldText(const FormatField& f, const DateTimeParts& p, const QLocale& loc) {
  switch (f.kind) {
    case FieldKind::Literal:
      return f.text;
    case FieldKind::Day:
      if (f.width <= 2) return f.width == 2 ? TwoDigits(p.Day) : QString::number(p.Day);
      return loc.dayName(QDate(p.Year, p.Month, p.Day).dayOfWeek(),
                         f.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case FieldKind::Month:
      if (f.width <= 2) return f.width == 2 ? TwoDigits(p.Month) : QString::number(p.Month);
      return loc.monthName(p.Month, f.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case FieldKind::Year:
      return f.width == 2 ? TwoDigits(p.Year % 100)
                          : QString::number(p.Year).rightJustified(4, QLatin1Char('0'));
    case FieldKind::Hour12: {
      const int h = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
      return f.width == 2 ? TwoDigits(h) : QString::number(h);
    }
    case FieldKind::Hour24:
      return f.width == 2 ? TwoDigits(p.Hour) : QString::number(p.Hour);
    case FieldKind::Minute:
      return f.width == 2 ? TwoDigits(p.Minute) : QString::number(p.Minute);
    case FieldKind::Second:
      return f.width == 2 ? TwoDigits(p.Second) : QString::number(p.Second);
    case FieldKind::MSec:
      return f.width == 3 ? QString::number(p.MSec).rightJustified(3, QLatin1Char('0'))
                          : QString::number(p.MSec);
    case FieldKind::AmPm: {
      QString t = p.Hour < 12 ? loc.amText() : loc.pmText();
      if (t.isEmpty()) t = p.Hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
      return f.lower ? t.toLower() : t;
    }
    case FieldKind::Zone:
      break;
  }
  return {};
}

QString FormatParts(const FormatFields& fields, const DateTimeParts& p) {
  const QLocale loc = UserLocale();
  QString out;
  for (const FormatField& f : fields) out += FieldText(f, p, loc);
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

// Walks a picture over the text: its literals must stand there (blanks optional; what follows the
// last field, "г." or a closing dot, may be left out), and `field` reads each field, blanks before
// it passed over; false when anything does not fit.
template <typename ReadField>
bool ReadPicture(Cursor& c, const FormatFields& fields, ReadField&& field) {
  int lastField = -1;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i)
    if (fields[i].kind != FieldKind::Literal) lastField = i;
  for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
    if (fields[i].kind == FieldKind::Literal) {
      if (!c.Literal(fields[i].text) && i < lastField) return false;
      continue;
    }
    c.SkipBlanks();
    if (!field(i)) return false;
  }
  return true;
}

bool ParseDate(Cursor& c, const FormatFields& fields, QDate& date) {
  const QLocale loc = UserLocale();
  int year = -1, month = -1, day = -1;
  const bool read = ReadPicture(c, fields, [&](int i) {
    const FormatField& f = fields[i];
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
    return true;
  });
  if (!read || year < 1 || year > 9999 || month < 0 || day < 0) return false;
  date = QDate(year, month, day);
  return date.isValid();
}

// An AM or PM designator, the locale's or the English one: 0 am, 1 pm, -1 none.
int ReadDesignator(Cursor& c) {
  const QLocale locale = UserLocale();
  const int found = c.Word({locale.amText(), locale.pmText(), QStringLiteral("AM"), QStringLiteral("PM")});
  return found < 0 ? -1 : found % 2;
}

bool MakeTimeOfDay(int hour, int minute, int second, int msec, int ampm, qint64& msOfDay) {
  if (ampm >= 0) {
    if (hour > 12) return false;
    hour = hour % 12 + (ampm == 1 ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  msOfDay = ((hour * 60LL + minute) * 60 + second) * 1000 + msec;
  return true;
}

// A time as the locale's long time picture writes it, whatever its separators and words ("15 h 07
// h 09", "Kl. 15.07.09", "ɣetrɔ ga 3:07:09"): what the program exports must read back.
bool ParseTimeByPicture(Cursor& c, qint64& msOfDay) {
  const FormatFields& fields = LongTimeFields();
  int hour = -1, minute = -1, second = 0, msec = 0, ampm = -1, len = 0;
  const bool read = ReadPicture(c, fields, [&](int i) {
    switch (fields[i].kind) {
      case FieldKind::Hour12:
      case FieldKind::Hour24:
        return c.Number(2, hour, len);
      case FieldKind::Minute:
        return c.Number(2, minute, len);
      case FieldKind::Second:
        return c.Number(2, second, len);
      case FieldKind::MSec:
        return c.Number(3, msec, len);
      case FieldKind::AmPm:
        ampm = ReadDesignator(c);
        return ampm >= 0;
      default:
        return true;  // date fields do not belong in a time picture
    }
  });
  if (!read || hour < 0 || minute < 0) return false;
  return MakeTimeOfDay(hour, minute, second, msec, ampm, msOfDay);
}

// A time typed the usual way: hours and minutes, seconds and their fraction if given, joined by
// ':' or the locale's separator, with a designator before or after.
bool ParseTypedTime(Cursor& c, qint64& msOfDay) {
  const QChar timeSeparator = TimeSeparator();
  const QChar decimal = LocaleDecimalSeparator();
  c.SkipBlanks();
  int ampm = ReadDesignator(c);
  c.SkipBlanks();
  int hour = 0, minute = 0, second = 0, msec = 0, len = 0;
  auto separator = [&]() {
    if (c.AtEnd()) return false;
    const QChar ch = c.s[c.pos];
    if (ch == QLatin1Char(':') || ch == timeSeparator) {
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
    if (!c.AtEnd() && (c.s[c.pos] == QLatin1Char('.') || c.s[c.pos] == decimal)) {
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
    ampm = ReadDesignator(c);
    c.SkipBlanks();
  }
  // Literal text that the locale's time picture ends with ("ч.") may follow.
  const FormatFields& fields = LongTimeFields();
  if (!fields.empty() && fields.back().kind == FieldKind::Literal) c.Literal(fields.back().text);
  return MakeTimeOfDay(hour, minute, second, msec, ampm, msOfDay);
}

// A time of day that ends the text, in either of the forms above.
bool ParseTimeToEnd(Cursor& c, qint64& msOfDay) {
  const int start = c.pos;
  for (bool (*read)(Cursor&, qint64&) : {ParseTimeByPicture, ParseTypedTime}) {
    c.pos = start;
    if (!read(c, msOfDay)) continue;
    c.SkipBlanks();
    if (c.AtEnd()) return true;
  }
  return false;
}

// `t` as its day and the milliseconds since that day's midnight, rounded to the millisecond; false
// for NaN, infinity or a value outside the range.
bool SplitDayAndMs(TDateTime t, qint64& day, qint64& ms) {
  if (!std::isfinite(t) || t < kMinDateTime || t >= kMaxDateTimeExclusive) return false;
  const double whole = std::trunc(t);
  day = static_cast<qint64>(whole);
  ms = std::llround(std::fabs(t - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    // Rounded up to the next midnight, whichever side of the epoch.
    ms -= kMsPerDay;
    day += 1;
  }
  return day < static_cast<qint64>(kMaxDateTimeExclusive);
}

// The parts of a time of day given in milliseconds since midnight.
void SetTimeOfDay(qint64 msOfDay, DateTimeParts& parts) {
  parts.Hour = static_cast<int>(msOfDay / 3600000);
  parts.Minute = static_cast<int>(msOfDay / 60000 % 60);
  parts.Second = static_cast<int>(msOfDay / 1000 % 60);
  parts.MSec = static_cast<int>(msOfDay % 1000);
}

// The calendar date of a day counted from the epoch; false for a day without one.
bool SetDate(qint64 day, DateTimeParts& parts) {
  const QDate date = QDate::fromJulianDay(kJulianDayOfEpoch + day);
  if (!date.isValid()) return false;
  parts.Year = date.year();
  parts.Month = date.month();
  parts.Day = date.day();
  return true;
}

TDateTime FromDayAndMs(qint64 day, qint64 msOfDay) {
  const double fraction = static_cast<double>(msOfDay) / kMsPerDay;
  // Before the epoch the fraction still counts forward from the day's midnight.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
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
  qint64 day = 0, ms = 0;
  if (!SplitDayAndMs(t, day, ms) || !SetDate(day, parts)) return false;
  SetTimeOfDay(ms, parts);
  return true;
}

TDateTime IncSecond(TDateTime t, qint64 seconds) { return SecondSteps(t, seconds).At(1); }

SecondSteps::SecondSteps(TDateTime start, qint64 step) : start_(start), stepSeconds_(step) {
  qint64 day = 0, ms = 0;
  inRange_ = SplitDayAndMs(start, day, ms);
  // Milliseconds on one line through the epoch (the day's milliseconds count forward from its
  // midnight on both sides of it).
  if (inRange_) startMs_ = day * kMsPerDay + ms;
}

TDateTime SecondSteps::At(qint64 k) const {
  const qint64 seconds = k * stepSeconds_;
  // A start outside the range is moved by day fractions.
  if (!inRange_) return start_ + static_cast<double>(seconds) / 86400.0;
  // Split back with the day rounded down.
  const qint64 total = startMs_ + seconds * 1000;
  qint64 newDay = total / kMsPerDay;
  if (total % kMsPerDay < 0) --newDay;
  return FromDayAndMs(newDay, total - newDay * kMsPerDay);
}

TDateTime DateOf(TDateTime t) {
  qint64 day = 0, ms = 0;
  if (!SplitDayAndMs(t, day, ms)) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(day);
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

QString FormatShortDate(TDateTime t) { return FormatWith(ShortDateFields(), t); }
QString FormatLongTime(TDateTime t) { return FormatWith(LongTimeFields(), t); }

QString FormatHHNNSS(TDateTime t) {
  DateTimeParts p;
  if (!DecodeDateTime(t, p)) return {};
  const QChar sep = TimeSeparator();
  return TwoDigits(p.Hour) + sep + TwoDigits(p.Minute) + sep + TwoDigits(p.Second);
}

QString FormatDateTimeWith(const QString& format, TDateTime t) { return FormatWith(SplitFormat(format), t); }

TDateTime StrToDateTime(const QString& text) {
  Cursor c{text};
  c.SkipBlanks();
  if (c.AtEnd()) ThrowConvertError(text, "date and time");

  QDate date;
  const int start = c.pos;
  if (ParseDate(c, ShortDateFields(), date)) {
    qint64 ms = 0;
    c.SkipBlanks();
    if (!c.AtEnd() && !ParseTimeToEnd(c, ms)) ThrowConvertError(text, "date and time");
    return FromDayAndMs(date.toJulianDay() - kJulianDayOfEpoch, ms);
  }
  // A time of day alone stands for that time on day 0.
  c.pos = start;
  qint64 ms = 0;
  if (!ParseTimeToEnd(c, ms)) ThrowConvertError(text, "date and time");
  return FromDayAndMs(0, ms);
}

// ---------------------------------------------------------------------------------------------

class DateTimeTexts::Picture {
 public:
  explicit Picture(const FormatFields& fields) : locale_(UserLocale()) {
    pieces_.reserve(fields.size());
    for (const FormatField& f : fields) {
      Piece piece;
      piece.field = f;
      piece.values = ValueCount(f);
      if (piece.values > 0) piece.texts.resize(static_cast<size_t>(piece.values));
      pieces_.push_back(std::move(piece));
    }
    dateOnly_ = std::none_of(fields.begin(), fields.end(), [](const FormatField& f) {
      return IsHour(f.kind) || f.kind == FieldKind::Minute || f.kind == FieldKind::Second ||
             f.kind == FieldKind::MSec || f.kind == FieldKind::AmPm;
    });
  }

  QString Format(TDateTime t) {
    qint64 day = 0, ms = 0;
    if (!SplitDayAndMs(t, day, ms)) return {};
    // A date's text is the same all day.
    if (dateOnly_ && day == day_) return dayText_;
    bool whole = !built_;
    if (day != day_) {
      // As the plain formatting does, a day without a calendar date has no text.
      if (!SetDate(day, parts_)) return {};
      day_ = day;
      whole = true;
    }
    SetTimeOfDay(ms, parts_);
    // The next time of a run mostly differs from the last in its seconds only: the fields whose
    // value changed are written over their old text when the new one is as long.
    if (!whole) {
      for (Piece& piece : pieces_) {
        if (piece.values == 0) continue;  // literals, and texts that change with the day only
        const int value = ValueOf(piece.field);
        if (value == piece.shown) continue;
        const QString& text = Text(piece);
        piece.shown = value;
        if (text.size() != piece.length) {
          whole = true;
          break;
        }
        CopyChars(out_.data() + piece.at, text);
      }
      if (!whole) return out_;
    }

    int length = 0;
    for (Piece& piece : pieces_) {
      piece.at = length;
      piece.length = Text(piece).size();
      if (piece.values > 0) piece.shown = ValueOf(piece.field);
      length += piece.length;
    }
    // Written into the last text's room when its reader has let go of it: a table that stores
    // each text at once makes one string for all of them.
    out_.resize(length);
    QChar* chars = out_.data();
    for (Piece& piece : pieces_) CopyChars(chars + piece.at, Text(piece));
    built_ = true;
    if (dateOnly_) dayText_ = out_;
    return out_;
  }

 private:
  struct Piece {
    FormatField field;
    // How many values the field's text can take, each text kept by its value once made; 0 for a
    // text that follows the whole date (a day's name, a year), kept for the last day only.
    int values = 0;
    std::vector<QString> texts;
    qint64 day = LLONG_MIN;
    QString dayText;
    // Where the text stands in the last text written, and the value it was written for.
    int at = 0;
    int length = 0;
    int shown = -1;
  };

  static void CopyChars(QChar* to, const QString& text) {
    const QChar* from = text.constData();
    for (int i = 0; i < text.size(); ++i) to[i] = from[i];
  }

  static int ValueCount(const FormatField& f) {
    switch (f.kind) {
      case FieldKind::Hour12:
      case FieldKind::Hour24:
        return 24;
      case FieldKind::Minute:
      case FieldKind::Second:
        return 60;
      case FieldKind::MSec:
        return 1000;
      case FieldKind::AmPm:
        return 2;
      case FieldKind::Month:
        return 13;
      case FieldKind::Day:
        return f.width <= 2 ? 32 : 0;
      default:
        return 0;
    }
  }

  int ValueOf(const FormatField& f) const {
    switch (f.kind) {
      case FieldKind::Hour12:
      case FieldKind::Hour24:
        return parts_.Hour;
      case FieldKind::Minute:
        return parts_.Minute;
      case FieldKind::Second:
        return parts_.Second;
      case FieldKind::MSec:
        return parts_.MSec;
      case FieldKind::AmPm:
        return parts_.Hour < 12 ? 0 : 1;
      case FieldKind::Month:
        return parts_.Month;
      default:
        return parts_.Day;
    }
  }

  const QString& Text(Piece& piece) {
    if (piece.field.kind == FieldKind::Literal || piece.field.kind == FieldKind::Zone)
      return piece.field.text;
    if (piece.values == 0) {
      if (piece.day != day_) {
        piece.dayText = FieldText(piece.field, parts_, locale_);
        piece.day = day_;
      }
      return piece.dayText;
    }
    QString& text = piece.texts[static_cast<size_t>(ValueOf(piece.field))];
    if (text.isNull()) text = FieldText(piece.field, parts_, locale_);
    return text;
  }

  QLocale locale_;
  std::vector<Piece> pieces_;
  qint64 day_ = LLONG_MIN;
  bool built_ = false;
  DateTimeParts parts_;
  bool dateOnly_ = false;
  QString dayText_;
  QString out_;
};

DateTimeTexts::DateTimeTexts()
    : date_(std::make_unique<Picture>(ShortDateFields())),
      time_(std::make_unique<Picture>(LongTimeFields())) {}

DateTimeTexts::~DateTimeTexts() = default;

QString DateTimeTexts::ShortDate(TDateTime t) { return date_->Format(t); }
QString DateTimeTexts::LongTime(TDateTime t) { return time_->Format(t); }
