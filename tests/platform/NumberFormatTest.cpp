// Numbers as text and back in the user's locale.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>

#include "LocaleTesting.h"
#include "NumberFormat.h"

namespace {

class NumberFormatTest : public LocaleChoosingTest {};

// Decodes UTF-8, so the full-width "１２" below reaches StrToInt as those two characters and not as
// ASCII digits.
QString Str(const char* s) { return QString::fromUtf8(s); }

TEST_F(NumberFormatTest, FloatToStrFWritesFixedPointWithTheLocalesSeparator) {
  struct Case {
    double value;
    int precision;
    int digits;
    const char* point;
  };
  // Precision is the number of significant digits and digits is the number of places after the
  // point. 12345.678 keeps seven significant digits (12345.68) and is then padded to four places.
  // 123456789 has nine integer digits, more than the precision of seven, so it comes out in
  // exponent form. Expected texts are written with '.' and adapted to each locale below.
  const Case cases[] = {
      {45.6, 7, 1, "45.6"},
      {-3.2, 7, 1, "-3.2"},
      {220.0, 7, 1, "220.0"},
      {999.9, 7, 1, "999.9"},
      {-12.5, 7, 1, "-12.5"},
      {0.125, 7, 2, "0.13"},    // an exact half goes away from zero
      {-0.125, 7, 2, "-0.13"},  // on both sides
      {2.5, 7, 0, "3"},
      {1.005, 7, 2, "1.00"},  // really 1.00499999..., so it rounds down
      {static_cast<double>(0.29f), 7, 2, "0.29"},
      {99.96, 7, 1, "100.0"},  // the carry runs into the integer part
      {-0.04, 7, 1, "0.0"},    // no minus sign on a zero
      {-0.0, 7, 1, "0.0"},
      {12345.678, 7, 4, "12345.6800"},  // seven significant digits, then zeros
      {0.00012345678, 7, 10, "0.0001234568"},
      {123456789.0, 7, 1, "1.234568E+08"},  // more integer digits than the precision
      {std::numeric_limits<double>::quiet_NaN(), 7, 1, "NAN"},
      {std::numeric_limits<double>::infinity(), 7, 1, "INF"},
      {-std::numeric_limits<double>::infinity(), 7, 1, "-INF"},
  };
  // Each case runs under en_US ('.') and de_DE (','), so one table checks both separators.
  for (const char* locale : {"en_US", "de_DE"}) {
    SetLocaleForTesting(QLocale(QString::fromLatin1(locale)));
    const QChar decimal = LocaleDecimalSeparator();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << locale << " " << c.value << " " << c.precision << " " << c.digits);
      QString expected = Str(c.point);
      // Every '.' becomes the locale's separator, including the one in "1.234568E+08". "NAN" and
      // "INF" have no point and stay as they are.
      expected.replace(QLatin1Char('.'), decimal);
      EXPECT_EQ(FloatToStrF(c.value, ffFixed, c.precision, c.digits), expected);
    }
  }
}

TEST_F(NumberFormatTest, StrToIntReadsDecimalAndHexadecimal) {
  struct Case {
    const char* text;
    int value;
  };
  // A leading "$", "0x" or "0X" selects hexadecimal. Hex values fill 32 bits and wrap into the
  // sign: $FFFFFFFF is -1 and 0x80000000 is INT32_MIN. Decimal input must fit in int. Leading
  // spaces, a sign and leading zeros are accepted.
  const Case good[] = {
      {"0", 0},
      {"123", 123},
      {"-45", -45},
      {"+7", 7},
      {"  12", 12},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FF", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"007", 7},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrToInt(Str(c.text)), c.value);
  }
  // Each of these throws EConvertError. The cases cover a trailing space, a sign cut off from its
  // digits, full-width digits, a bare prefix, and values past 32 bits: "$100000000" has nine hex
  // digits, and "2147483648" is one past INT32_MAX.
  const char* bad[] = {"",           "abc", "12 ",  "1.5", "0x",   "$",  "2147483648", "-2147483649",
                       "$100000000", "- 5", "１２", "12a", "0x1G", "--1"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(StrToInt(Str(text)), EConvertError);
  }
  // The message quotes the text exactly as it was given.
  EXPECT_EQ(ConversionMessage([] { StrToInt(QStringLiteral("abc")); }), "'abc' is not a valid integer value");
}

TEST_F(NumberFormatTest, StrToFloatTakesOnlyTheLocalesSeparator) {
  struct Case {
    const char* locale;
    const char* text;
    double value;
  };
  // Surrounding spaces, exponents, a point with no digits on one side, and a leading '+' are
  // accepted. "1e-400" underflows to 0, while "1e999" further down overflows and throws.
  const Case good[] = {
      {"en_US", "45.6", 45.6},    {"en_US", " -3.25 ", -3.25}, {"en_US", "1e3", 1000.0},
      {"en_US", "1.5E-2", 0.015}, {"en_US", ".5", 0.5},        {"en_US", "5.", 5.0},
      {"en_US", "+2", 2.0},       {"en_US", "999.9", 999.9},   {"en_US", "1e-400", 0.0},
      {"de_DE", "45,6", 45.6},    {"de_DE", "-0,5", -0.5},     {"de_DE", "1,5e2", 150.0},
  };
  for (const Case& c : good) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.text);
    // Set for each case, because the cases mix locales.
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_DOUBLE_EQ(StrToFloat(Str(c.text)), c.value);
  }
  // Rejected texts include the other locale's separator, a thousands separator, nan and inf
  // spelled out, a lone point, and an incomplete exponent.
  const Case bad[] = {
      {"en_US", "45,6", 0},  {"en_US", "", 0},      {"en_US", "abc", 0},   {"en_US", "1e", 0},
      {"en_US", "1.2.3", 0}, {"en_US", "1e999", 0}, {"en_US", "nan", 0},   {"en_US", "inf", 0},
      {"en_US", ".", 0},     {"en_US", "OL", 0},    {"en_US", "1,000", 0}, {"de_DE", "45.6", 0},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.text);
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_THROW(StrToFloat(Str(c.text)), EConvertError);
  }
  EXPECT_EQ(ConversionMessage([] { StrToFloat(QStringLiteral("x")); }),
            "'x' is not a valid floating point value");
}

}  // namespace
