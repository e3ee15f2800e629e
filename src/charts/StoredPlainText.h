#pragma once
// A plain-text format for texts that are drawn over and over as they are, such as an axis's tick
// labels: QPainter::drawText lays out and shapes a text on every call; this one keeps the laid-out
// lines of each text it drew and draws them again as drawText would.
#include <qwt_scale_draw.h>
#include <qwt_text.h>

// The format to give such a QwtText; drawn as QwtText::PlainText is.
QwtText::TextFormat StoredPlainTextFormat();

// The text in that format if Qwt would draw it as plain text, else as it is.
QwtText StoredIfPlain(QwtText text);

// A scale draw whose tick labels are drawn in that format.
template <class ScaleDraw>
class StoredLabelScaleDraw : public ScaleDraw {
 public:
  using ScaleDraw::ScaleDraw;
  QwtText label(double value) const override { return StoredIfPlain(ScaleDraw::label(value)); }
};
