/*
 * Checks that SelectedRange turns two typed texts into a row range that stays inside
 * 1..upperLimit. Reversed ends are swapped, negative values count by their size, and "$" and "0x"
 * mark hexadecimal. The wanted ends are 64-bit, so the size of the most negative int, 2147483648,
 * can stand as it is.
 */
#include <gtest/gtest.h>

#include "DateTime.h"
#include "LocaleFormats.h"
#include "NumberFormat.h"
#include "RowRange.h"

TEST(RowRange, SelectedTextsBecomeARangeInsideTheData) {
  const struct {
    const char* from;
    const char* to;
    int upperLimit;
    int64_t wantFrom, wantTo;
  } cases[] = {
      {"0", "5", 10, 1, 5},
      {"8", "3", 10, 3, 8},
      {"-2", "-4", 10, 2, 4},
      {"2", "50", 10, 2, 10},
      {"0", "0", 10, 1, 0},  // nothing to write
      {"$10", "0x3", 100, 3, 16},
      // The most negative int has no positive twin in 32 bits: the range must still come out sane.
      {"-2147483648", "3", 10, 3, 10},
      {"$80000000", "-2147483648", 10, 2147483648LL, 10},
      {"1", "-2147483648", 2147483647, 1, 2147483647},
  };
  for (const auto& c : cases) {
    const RowRange r = SelectedRange(QLatin1String(c.from), QLatin1String(c.to), c.upperLimit);
    EXPECT_EQ(r.From, c.wantFrom) << c.from << ".." << c.to;
    EXPECT_EQ(r.To, c.wantTo) << c.from << ".." << c.to;
    // Whatever the texts, the range never starts below row 1 and never counts fewer than no rows.
    EXPECT_GE(r.From, 1);
    EXPECT_GE(r.Count(), 0);
  }
  // Both ends at the most negative int give 2147483648 twice; the end is cut to 10, so the range
  // is empty.
  EXPECT_EQ(SelectedRange(QStringLiteral("-2147483648"), QStringLiteral("-2147483648"), 10).Count(), 0);
}

// Only texts that read as 32-bit integers pass. "2147483648" and "$100000000" are one past that
// width, and a sign followed by a space is not read at all.
TEST(RowRange, TextsThatAreNoIntegersRaiseTheConversionError) {
  for (const char* text : {"", "abc", "1.5", "2147483648", "$100000000", "- 1"})
    EXPECT_THROW(SelectedRange(QLatin1String(text), QStringLiteral("1"), 10), EConvertError) << text;
}
