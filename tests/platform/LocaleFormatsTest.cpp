// The formats the program takes from the user's locale.
#include <gtest/gtest.h>

#include "LocaleTesting.h"

namespace {

// LocaleChoosingTest lets each case below pick its own locale with SetLocaleForTesting before it
// reads the formats.
class LocaleFormatsTest : public LocaleChoosingTest {};

QString Str(const char* s) { return QString::fromUtf8(s); }

TEST_F(LocaleFormatsTest, LocaleFormatsBecomeTheProgramsPictures) {
  struct Case {
    const char* locale;
    const char* shortDate;
    const char* longTime;
    char timeSeparator;
    char decimal;
  };
  // The pictures use Qt's letters: AP is the am/pm marker, and quoted text such as 'г' is a
  // literal that ends up inside the picture.
  const Case cases[] = {
      {"en_US", "M/d/yy", "h:mm:ss AP", ':', '.'},         {"en_GB", "dd/MM/yyyy", "HH:mm:ss", ':', '.'},
      {"de_DE", "dd.MM.yy", "HH:mm:ss", ':', ','},         {"fi_FI", "d.M.yyyy", "H.mm.ss", '.', ','},
      {"zh_TW", "yyyy/M/d", "APh:mm:ss", ':', '.'},        {"ko_KR", "yy. M. d.", "AP h:mm:ss", ':', '.'},
      {"bg_BG", "d.MM.yy 'г'.", "H:mm:ss 'ч'.", ':', ','}, {"C", "MM/dd/yyyy", "HH:mm:ss", ':', '.'},
  };
  for (const Case& c : cases) {
    // Names the locale in any failure, because all the locales share one loop.
    SCOPED_TRACE(c.locale);
    SetLocaleForTesting(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(ShortDateFormat(), Str(c.shortDate));
    EXPECT_EQ(LongTimeFormat(), Str(c.longTime));
    EXPECT_EQ(TimeSeparator(), QLatin1Char(c.timeSeparator));
    EXPECT_EQ(LocaleDecimalSeparator(), QLatin1Char(c.decimal));
  }
}

TEST(LocaleDateOrder, FromShortDateFormats) {
  struct Case {
    const char* format;
    const char* separator;
    int order;
  };
  // Each case gives a short date picture and the separator and order expected from it. Mixed
  // separators, as in yyyy-MM/dd and dd-MM/yyyy, give '/'. Lower-case mm reads like MM: mm/dd/yy
  // gives the same result as M/d/yyyy. A picture with no separator, and the empty picture, give an
  // empty separator and order 2.
  const Case cases[] = {
      {"dd/MM/yyyy", "/", 1}, {"M/d/yyyy", "/", 2}, {"yyyy/M/d", "/", 4},   {"yyyy-mm-dd", "-", 3},
      {"d.M.yyyy", ".", 1},   {"yyyyMMdd", "", 2},  {"yyyy-MM/dd", "/", 4}, {"dd-MM/yyyy", "/", 1},
      {"mm/dd/yy", "/", 2},   {"MM,dd,yy", ",", 2}, {"yyyy/mm", "/", 4},    {"", "", 2},
  };
  for (const Case& c : cases) {
    const TLocaleDateOrder result = DeriveLocaleDateOrder(QString::fromLatin1(c.format));
    EXPECT_EQ(result.Separator, QString::fromLatin1(c.separator)) << c.format;
    EXPECT_EQ(result.Order, c.order) << c.format;
  }
}

}  // namespace
