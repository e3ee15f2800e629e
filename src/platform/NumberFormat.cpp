/*
 * Converts doubles to text and parses integers and floats from text, using the locale's decimal
 * separator both ways. FloatToStrF takes the magnitude's decimal expansion from ExactDigits and
 * rounds the digit strings by hand, half away from zero, carrying with IncrementDigits. A value
 * with more integer digits than `precision` goes to ScientificText, which rounds the same
 * expansion to significant digits. StrToInt and StrToFloat scan the text themselves and report any
 * malformed or out-of-range input through ThrowConvertError.
 */
#include "NumberFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "LocaleFormats.h"

namespace {

// Gives the character's value in `base`, or -1 for anything else; letters count only when base is
// 16.
int DigitValue(QChar c, int base) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (base == 16 && u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (base == 16 && u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Exact decimal digits of |value| in fixed notation: integer part and fraction part.
// Forty-odd more decimals than any caller keeps are enough to decide every rounding exactly.
struct DecimalDigits {
  std::string integer;
  std::string fraction;
};

DecimalDigits ExactDigits(double magnitude) {
  std::array<char, 512> buf{};
  // The largest double has 309 integer digits, so with 64 decimals and the dot the text needs at
  // most 374 of the 512 bytes.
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
  // Counts from the first nonzero digit: 0.00123 gives all = "000123...", first = 3 and exponent
  // 1-1-3 = -3; 1234.5 gives exponent 3.
  int exponent = static_cast<int>(d.integer.size()) - 1 - static_cast<int>(first);
  std::string kept = all.substr(first, precision);
  kept.resize(precision, '0');
  const size_t next = first + precision;
  // A carry out of every kept digit shifts the exponent: 9.996 at precision 3 keeps "999",
  // increments to "000", becomes "100", and is written as 1.00E+01.
  if (next < all.size() && all[next] >= '5' && IncrementDigits(kept)) {
    kept.insert(kept.begin(), '1');
    kept.pop_back();
    ++exponent;
  }
  QString out = negative ? QStringLiteral("-") : QString();
  out += QLatin1Char(kept[0]);
  if (precision > 1) out += decimal + QString::fromLatin1(kept.c_str() + 1);
  out += QLatin1String(exponent < 0 ? "E-" : "E+");
  // The exponent has at least two digits: E+04, E-05, E+123.
  out += QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
  return out;
}

}  // namespace

QString FloatToStrF(double value, TFloatFormat, int precision, int digits) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  precision = std::clamp(precision, 1, 18);
  digits = std::clamp(digits, 0, 18);
  const QChar decimal = LocaleDecimalSeparator();
  const bool negative = std::signbit(value);
  const double magnitude = std::fabs(value);

  DecimalDigits d = ExactDigits(magnitude);
  // An integer part of "0" has no significant digits, so a fraction's leading zeros do not count
  // toward `precision` either.
  const int intLen = d.integer == "0" ? 0 : static_cast<int>(d.integer.size());
  // With precision 3, 12345 has five integer digits and is written as 1.23E+04.
  if (intLen > precision) return ScientificText(magnitude, negative, precision, decimal);

  // Decimals kept: `digits`, unless the significant digits run out first.
  int keep = digits;
  if (intLen > 0) {
    // 123.456 at precision 5 and 4 digits keeps 2 decimals, rounds to "46" and pads to "123.4600".
    keep = std::min(digits, precision - intLen);
  } else {
    const auto firstSignificant = d.fraction.find_first_not_of('0');
    if (firstSignificant != std::string::npos)
      keep = std::min(digits, static_cast<int>(firstSignificant) + precision);
  }
  std::string integer = d.integer;
  std::string fraction = d.fraction.substr(0, keep);
  if (static_cast<size_t>(keep) < d.fraction.size() && d.fraction[keep] >= '5') {
    // With no decimals kept, IncrementDigits on the empty fraction reports a carry, so rounding
    // goes straight to the integer: 99.5 at precision 2 becomes "100".
    if (IncrementDigits(fraction) && IncrementDigits(integer)) integer.insert(integer.begin(), '1');
  }
  fraction.resize(digits, '0');

  // A value that rounds to zero, -0.0 included, is written without a minus sign.
  const bool zero = integer.find_first_not_of('0') == std::string::npos &&
                    fraction.find_first_not_of('0') == std::string::npos;
  QString out = negative && !zero ? QStringLiteral("-") : QString();
  out += QString::fromLatin1(integer.c_str());
  if (digits > 0) out += decimal + QString::fromLatin1(fraction.c_str());
  return out;
}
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
  // Text that is empty, or ends after its sign or prefix, is rejected.
  if (i >= n) ThrowConvertError(text, "integer value");
  // Decimal numbers must fit a 32-bit integer; hexadecimal ones may use all 32 bits.
  const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
  qint64 value = 0;
  for (; i < n; ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) ThrowConvertError(text, "integer value");
    value = value * base + digit;
    // Checking after each digit keeps the value below limit*16+16, well inside qint64.
    if (value > limit) ThrowConvertError(text, "integer value");
  }
  // Two's complement: "$FFFFFFFF" is -1, as a 32-bit pattern should be.
  const auto bits = static_cast<uint32_t>(value);
  // A negated hex value wraps: "-$1" becomes 0xFFFFFFFF, which is -1.
  return static_cast<int32_t>(negative ? 0u - bits : bits);
}

double StrToFloat(const QString& text) {
  const QString s = text.trimmed();
  const QChar decimal = LocaleDecimalSeparator();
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
  // Only the locale's separator is taken: with a comma separator "1.5" stops at the dot and fails
  // the end check.
  if (i < n && s[i] == decimal) {
    plain += '.';
    ++i;
    while (digit(i)) {
      plain += static_cast<char>(s[i++].unicode());
      ++mantissaDigits;
    }
  }
  // Rejects texts without digits, such as ".", "-" or "e5".
  if (mantissaDigits == 0) ThrowConvertError(text, "floating point value");
  if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
    plain += 'e';
    ++i;
    if (i < n && (s[i] == QLatin1Char('-') || s[i] == QLatin1Char('+')))
      plain += static_cast<char>(s[i++].unicode());
    // An exponent needs a digit, so "1e" and "1e+" fail.
    if (!digit(i)) ThrowConvertError(text, "floating point value");
    while (digit(i)) plain += static_cast<char>(s[i++].unicode());
  }
  if (i != n) ThrowConvertError(text, "floating point value");

  double value = 0;
  const char* begin = plain.data();
  // The sign is passed over here and applied again on return.
  if (*begin == '-') ++begin;
  const auto r = std::from_chars(begin, plain.data() + plain.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is an error.
    const auto e = plain.find('e');
    // An exponent must be followed by a digit, so plain[e + 1] exists: "1e-400" gives 0, while
    // "1e400" is an error.
    if (e == std::string::npos || plain[e + 1] != '-') ThrowConvertError(text, "floating point value");
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
    ThrowConvertError(text, "floating point value");
  }
  // "-0" gives negative zero.
  return plain[0] == '-' ? -value : value;
}
