// The page layout of a printed table: where each row goes, and the frame and rules of every page.
#include <gtest/gtest.h>

#include <algorithm>

#include "TablePrintLayout.h"

using namespace TablePrintLayout;

TEST(TablePrintLayout, RowsGoFiftyToAPageBelowTheHeader) {
  struct Case {
    int counter;
    PrintedRowPlace place;
  };
  // Rows are counted from 1. A page's first row stands at 500 and opens the page, and each later
  // row stands 100 lower. Row 51 starts page 1 again at 500, and row 100 ends up at 500 + 49 × 100
  // = 5400.
  const Case cases[] = {
      {1, {0, 500, true}},   {2, {0, 600, false}},    {50, {0, 5400, false}}, {51, {1, 500, true}},
      {52, {1, 600, false}}, {100, {1, 5400, false}}, {101, {2, 500, true}},  {120, {2, 2400, false}},
  };
  for (const Case& c : cases) {
    const PrintedRowPlace p = PlaceRow(c.counter);
    EXPECT_EQ(p.Page, c.place.Page) << c.counter;
    EXPECT_EQ(p.Y, c.place.Y) << c.counter;
    EXPECT_EQ(p.BeginsPage, c.place.BeginsPage) << c.counter;
  }
  // PageCount rounds up to whole pages: 120 rows make 2 full pages and 20 more, so 3.
  const std::pair<int, int> pages[] = {{0, 0}, {1, 1}, {50, 1}, {51, 2}, {120, 3}, {16000, 320}};
  for (const auto& [rows, count] : pages) EXPECT_EQ(PageCount(rows), count) << rows;
}

TEST(TablePrintLayout, EveryPageHasItsFrameTheHeaderRulesAndARuleBetweenEachTwoRows) {
  const TablePageFrame& f = PrintFrame();
  EXPECT_EQ(f.Frame.topLeft(), QPoint(150, 250));
  EXPECT_EQ(f.Frame.bottomRight(), QPoint(4500, 5500));

  std::vector<int> across, down;
  for (const QLine& l : f.Rules) {
    // A horizontal rule runs across the frame's whole width; any other rule must be vertical and
    // run from the frame's top to its bottom.
    if (l.y1() == l.y2()) {
      EXPECT_EQ(l.x1(), 150);
      EXPECT_EQ(l.x2(), 4500);
      across.push_back(l.y1());
    } else {
      ASSERT_EQ(l.x1(), l.x2());
      EXPECT_EQ(l.y1(), 250);
      EXPECT_EQ(l.y2(), 5500);
      down.push_back(l.x1());
    }
  }
  // The header has two rules, at 460 and 470. Below them, one rule falls every 100 from 570 to
  // 5370, so 49 rules lie between the 50 rows.
  std::vector<int> expectedAcross{460, 470};
  for (int y = 570; y <= 5370; y += 100) expectedAcross.push_back(y);
  EXPECT_EQ(across, expectedAcross);
  EXPECT_EQ(across.size(), 2u + 49u);
  EXPECT_EQ(down, (std::vector<int>{510, 980, 1450, 2000, 2300, 2930, 3230, 3650}));

  // Each of a page's rows starts in a cell of its own, below the header's rules.
  for (int k = 0; k < kRowsPerPage; ++k) {
    // Row k+1 stands at 500 + 100k and has the two header rules plus k row rules above it. Row 2,
    // at 600, has 460, 470 and 570 above it: 3.
    const int y = PlaceRow(k + 1).Y;
    EXPECT_EQ(std::count_if(across.begin(), across.end(), [y](int rule) { return rule < y; }), k + 2) << k;
  }
}
