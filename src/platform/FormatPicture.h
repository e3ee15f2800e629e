#pragma once
// Date and time format pictures (QDateTime's letters) split into fields and literal text, and the
// pictures of the locale in force in that form. Shared by the platform's date, time and locale
// code; nothing outside the platform needs it.
#include <QString>
#include <vector>

namespace kv527::formatpicture {

enum class FieldKind { Literal, Day, Month, Year, Hour12, Hour24, Minute, Second, MSec, AmPm, Zone };

struct FormatField {
  FieldKind kind = FieldKind::Literal;
  int width = 0;       // how many letters: dd = 2, MMM = 3, yy = 2 ...
  bool lower = false;  // "ap" rather than "AP", "h" rather than "H"
  QString text;        // for literals
};

using FormatFields = std::vector<FormatField>;

FormatFields SplitFormat(const QString& format);
QString JoinFormat(const FormatFields& fields);
bool IsHour(FieldKind k);

// The locale's short date and long time pictures, split once for the locale in force.
const FormatFields& ShortDateFields();
const FormatFields& LongTimeFields();

}  // namespace kv527::formatpicture
