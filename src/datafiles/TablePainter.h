#pragma once
// Draws the pages of a printed table as TablePrintLayout places them, on a printer or any other
// paint device, one device unit being 1/600 inch.
#include <QFont>

#include "TablePrintLayout.h"

class QPainter;
class QPrinter;

// The table's font: the family and weight of `labelFont` at its size in points. A size given in
// screen pixels counts at 96 to the inch (13 pixels make 10 points), so the text is as large on
// paper whatever the printer's resolution.
QFont TablePrintFont(const QFont& labelFont);

// Makes one unit of `painter` (begun on `printer`) 1/600 inch, whatever resolution the printer
// took, and gives it `font` at its size on paper.
void SetUpTablePainter(QPainter& painter, const QPrinter& printer, const QFont& font);

// The frame and the rules of one page: the frame with the wide pen, not filled, then the rules.
// Leaves the brush clear and the pen at the rules' width.
void DrawPrintFrame(QPainter& painter);

// Texts at their top-left points.
void DrawTexts(QPainter& painter, const std::array<PlacedText, TablePrintLayout::kColumns>& texts);
