/*
 * Computes the fixed frame, rules and text positions of a printed table page, and which page and
 * height each printed row takes.
 */
#include "TablePrintLayout.h"

using namespace TablePrintLayout;

namespace {
// The frame spans 4350 by 5250 units, which is 7.25 by 8.75 inches.
constexpr int kLeft = 150, kTop = 250, kRight = 4500, kBottom = 5500;
constexpr int kHeaderRules[] = {460, 470};
constexpr int kFirstRowRule = 570;
constexpr int kColumnRules[] = {510, 980, 1450, 2000, 2300, 2930, 3230, 3650};

TablePageFrame MakeFrame() {
  TablePageFrame f;
  f.Frame = QRect(QPoint(kLeft, kTop), QPoint(kRight, kBottom));
  for (int y : kHeaderRules) f.Rules.emplace_back(kLeft, y, kRight, y);
  // One rule between each two of the page's rows.
  for (int k = 0; k < kRowsPerPage - 1; ++k) {
    const int y = kFirstRowRule + k * kRowPitch;
    f.Rules.emplace_back(kLeft, y, kRight, y);
  }
  for (int x : kColumnRules) f.Rules.emplace_back(x, kTop, x, kBottom);
  return f;
}

std::array<PlacedText, kColumns> Place(const std::array<int, kColumns>& xs, const TableCells& cells, int y) {
  std::array<PlacedText, kColumns> texts;
  for (int c = 0; c < kColumns; ++c) texts[c] = {QPoint(xs[c], y), cells[c]};
  return texts;
}
}  // namespace

const TablePageFrame& PrintFrame() {
  static const TablePageFrame frame = MakeFrame();
  return frame;
}

PrintedRowPlace PlaceRow(int counter) {
  // Row 51 gives k 0, page 1 and Y 500, and it begins a page. Row 50 gives page 0 and Y 5400.
  const int k = (counter - 1) % kRowsPerPage;
  return {(counter - 1) / kRowsPerPage, kFirstRowY + k * kRowPitch, k == 0};
}

// 50 rows take one page, 51 rows take two, and no rows take zero.
int PageCount(int rows) { return rows <= 0 ? 0 : (rows - 1) / kRowsPerPage + 1; }

std::array<PlacedText, kColumns> HeaderTexts(const TableCells& cells) {
  return Place(kHeaderX, cells, kHeaderY);
}

std::array<PlacedText, kColumns> RowTexts(const TableCells& cells, int y) { return Place(kRowX, cells, y); }
