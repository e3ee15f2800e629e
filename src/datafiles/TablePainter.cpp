#include "TablePainter.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>
#include <cmath>

using namespace TablePrintLayout;

QFont TablePrintFont(const QFont& labelFont) {
  QFont font(labelFont);
  const double points =
      labelFont.pixelSize() > 0 ? labelFont.pixelSize() * 72.0 / 96.0 : labelFont.pointSizeF();
  // Whole points, as a font size is kept.
  font.setPointSize(std::max(1, static_cast<int>(std::lround(points))));
  return font;
}

void SetUpTablePainter(QPainter& painter, const QPaintDevice& device, const QFont& font) {
  const double scale = static_cast<double>(device.logicalDpiY()) / kDotsPerInch;
  // The font's points are taken at the device's resolution and then scaled with everything else.
  QFont scaled(font);
  if (scale != 1.0) scaled.setPointSizeF(font.pointSizeF() / scale);
  // Set, not added to the scale already there: every page is set up afresh.
  painter.setWorldTransform(QTransform::fromScale(scale, scale));
  painter.setFont(scaled);
}

void DrawPrintFrame(QPainter& painter) {
  const TablePageFrame& frame = PrintFrame();
  painter.setBrush(Qt::NoBrush);
  QPen pen(Qt::black, kFramePenWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  painter.setPen(pen);
  painter.drawRect(QRectF(QPointF(frame.Frame.topLeft()), QPointF(frame.Frame.bottomRight())));
  pen.setWidth(kRulePenWidth);
  painter.setPen(pen);
  painter.drawLines(frame.Rules.data(), static_cast<int>(frame.Rules.size()));
}

void DrawTexts(QPainter& painter, const std::array<PlacedText, kColumns>& texts) {
  // A text's point is the top of its font's cell. The rows sit 30 units below one rule and the
  // next rule comes 70 units down, which suits Arial's ascent; a font standing in for it often
  // rises higher above its baseline and would sink its letters into the rule below, so the
  // baseline is placed where Arial has it.
  constexpr double kArialAscent = 1854.0 / 2048.0;
  const int ascent = qRound(painter.fontInfo().pixelSize() * kArialAscent);
  for (const PlacedText& t : texts) {
    if (!t.Text.isEmpty()) painter.drawText(t.TopLeft.x(), t.TopLeft.y() + ascent, t.Text);
  }
}

TablePages::TablePages(QPainter& painter, QPagedPaintDevice& device, const QFont& font)
    : painter_(painter), device_(device), font_(font) {}

bool TablePages::DrawRow(int c, const TableCells& header, const TableCells& row) {
  const PrintedRowPlace place = PlaceRow(c);
  if (place.BeginsPage) {
    if (c != 1 && !device_.newPage()) return false;
    SetUpTablePainter(painter_, device_, font_);
    DrawPrintFrame(painter_);
    DrawTexts(painter_, HeaderTexts(header));
  }
  DrawTexts(painter_, RowTexts(row, place.Y));
  return true;
}
