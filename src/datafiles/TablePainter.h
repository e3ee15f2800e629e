#pragma once
// Draws the pages of a printed table as TablePrintLayout places them, on a printer or any other
// paint device, one device unit being 1/600 inch.
#include <QFont>

#include "TablePrintLayout.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

// The table's font: the family and weight of `labelFont` at its size in points. A size given in
// screen pixels counts at 96 to the inch (13 pixels make 10 points), so the text is as large on
// paper whatever the printer's resolution.
QFont TablePrintFont(const QFont& labelFont);

// Makes one unit of `painter` (begun on `device`) 1/600 inch, whatever resolution the device has,
// and gives it `font` at its size on paper. Setting it up again changes nothing.
void SetUpTablePainter(QPainter& painter, const QPaintDevice& device, const QFont& font);

// The frame and the rules of one page: the frame with the wide pen, not filled, then the rules.
// Leaves the brush clear and the pen at the rules' width.
void DrawPrintFrame(QPainter& painter);

// Texts at their top-left points.
void DrawTexts(QPainter& painter, const std::array<PlacedText, TablePrintLayout::kColumns>& texts);

// The pages of one printed table on `device`, which `painter` has begun: each row where
// TablePrintLayout places it, each page begun with the painter set up, the frame and the header.
class TablePages {
 public:
  TablePages(QPainter& painter, QPagedPaintDevice& device, const QFont& font);
  // Draws the c-th row of the print (c from 1) under `header`; false when the device could not
  // start the row's page.
  bool DrawRow(int c, const TableCells& header, const TableCells& row);

 private:
  QPainter& painter_;
  QPagedPaintDevice& device_;
  QFont font_;
};
