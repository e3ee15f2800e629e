/*
 * Turns a QDateTime format picture into a list of typed fields and literal runs, and writes such a
 * list back as a picture. SplitFormat scans left to right. It takes either a quoted literal or a
 * run of one letter; each field kind consumes only up to its own width from that run and leaves
 * the rest for the next field. Any other character joins the literal before it. JoinFormat
 * reverses this, quoting letters and quotes inside literals so they do not read as fields when
 * split again, which lets callers edit the fields and split the joined result once more.
 */
#include "FormatPicture.h"

#include <algorithm>

namespace kv527::formatpicture {

FormatFields SplitFormat(const QString& format) {
  FormatFields fields;
  // Merging with a literal directly before keeps a run of separators between two fields as one
  // field: ", " in "d, MMM" is a single Literal, which the time code relies on when it reads the
  // field at hour + 1.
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
      // An opening quote with no closing one takes the rest of the picture as literal text.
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
    // The run only caps how much a case may take; whatever it leaves is scanned again, so "ddddd"
    // gives a width-4 Day and then a width-1 Day.
    int run = 1;
    while (i + run < n && format[i + run] == c) ++run;
    // QChar::toLatin1 yields 0 for characters above Latin-1, so they fall to the default case and
    // become literal text.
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
        // "yyy" gives a two-letter Year and then a literal y, since a lone y is no field.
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
        // Runs of one or two take one letter at a time, so "zz" becomes two width-1 MSec fields;
        // three or more take three.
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
        // Only a P or p straight after the A or a makes the pair. The case of the first letter
        // alone sets lower, so "Ap" joins back as "AP".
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
        // A literal " h " joins as " 'h' ", and "o'clock" joins as "'o''clock'", so splitting
        // either again yields the same text.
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
        // Set for an h that became Hour24 because its picture had no AM/PM, so a split and a join
        // keep the letter that was written.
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

// Both kinds count, because an h stays Hour12 only where the picture also holds an AM/PM
// designator.
bool IsHour(FieldKind k) { return k == FieldKind::Hour12 || k == FieldKind::Hour24; }

}  // namespace kv527::formatpicture
