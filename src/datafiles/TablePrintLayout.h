#pragma once
// Where a printed table goes on paper. Every figure is in device units of a 600 dpi page, counted
// from the top left of the printable area: the frame is then 7.25 by 8.75 inches, and 50 rows of
// 1/6 inch fit in it below the header.
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <vector>

namespace TablePrintLayout {
constexpr int kDotsPerInch = 600;
constexpr int kRowsPerPage = 50;
constexpr int kColumns = 7;
constexpr int kFramePenWidth = 20;
constexpr int kRulePenWidth = 5;
constexpr int kHeaderY = 320;
constexpr int kFirstRowY = 500;
constexpr int kRowPitch = 100;
// The left edges of the header's texts and of a row's texts, column 0 to 6.
constexpr std::array<int, kColumns> kHeaderX{250, 630, 1100, 1600, 2020, 2380, 2950};
constexpr std::array<int, kColumns> kRowX{250, 600, 1050, 1650, 2100, 2550, 3000};
}  // namespace TablePrintLayout

// The frame and the rules, the same on every page whatever the number of rows on it.
struct TablePageFrame {
  QRect Frame;               // drawn with the frame pen, not filled
  std::vector<QLine> Rules;  // drawn with the rule pen: two under the header, 49 between rows, 8 across
};
const TablePageFrame& PrintFrame();

// Where the c-th row of a print (c from 1) goes.
struct PrintedRowPlace {
  int Page;         // from 0
  int Y;            // the top of its texts
  bool BeginsPage;  // the frame and the header go first
};
PrintedRowPlace PlaceRow(int counter);

// Pages a print of `rows` rows takes.
int PageCount(int rows);

struct PlacedText {
  QPoint TopLeft;
  QString Text;
};
using TableCells = std::array<QString, TablePrintLayout::kColumns>;
// The header's texts, and a row's texts at its y.
std::array<PlacedText, TablePrintLayout::kColumns> HeaderTexts(const TableCells& cells);
std::array<PlacedText, TablePrintLayout::kColumns> RowTexts(const TableCells& cells, int y);
