/*
 * Turns values kept in the chart state into Qt colours, pens and fonts, and writes quick-style
 * colours and a new chart's defaults back into that state. Colour values put red in the low byte,
 * blue in bits 16 to 23 and alpha on top. Text sizes start from the FontSize setting and are
 * scaled by a global factor that SaneFactor holds in range. ApplyComponentDefaults relies on
 * ApplyQuickStyle for the colours.
 */
#include "ChartLook.h"

#include <algorithm>
#include <cmath>

#include "ModalForm.h"

using kv527::chartstate::ChartState;

// Yields a reference into the state, so assigning through it writes the attribute.
#define CHART_INT(state, Name) (state).at<int32_t>(KV527_ATTR(Name))

QColor ChartColor(uint32_t value) {
  // An alpha of 0 reads as opaque. For example, 0x00FF8040 gives red 0x40, green 0x80, blue 0xFF
  // and alpha 255.
  const int alpha = static_cast<int>(value >> 24);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF), alpha == 0 ? 255 : alpha);
}

uint32_t ChartColorValue(const QColor& color) {
  return PEargb(static_cast<uint32_t>(color.alpha()), static_cast<uint32_t>(color.red()),
                static_cast<uint32_t>(color.green()), static_cast<uint32_t>(color.blue()));
}

// Flat caps and bevel joins keep dashes and corners at the line's own length.
QPen LinePen(int lineType, const QColor& color) {
  QPen pen(color);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::BevelJoin);
  switch (lineType) {
    case ltDash:
      pen.setStyle(Qt::DashLine);
      break;
    case ltDot:
      pen.setStyle(Qt::DotLine);
      break;
    case ltDashDot:
      pen.setStyle(Qt::DashDotLine);
      break;
    case ltDashDotDot:
      pen.setStyle(Qt::DashDotDotLine);
      break;
    case ltMediumSolid:
      pen.setWidthF(2);
      return pen;
    case ltThickSolid:
      pen.setWidthF(3);
      return pen;
    default:
      break;
  }
  // One pixel: the painter's fast line path, which keeps a redraw of thousands of points quick.
  pen.setWidthF(1);
  return pen;
}

// Thin and thick grids both come out solid here; this function sets no width.
Qt::PenStyle GridPenStyle(int gridStyle) {
  switch (gridStyle) {
    case sgDot:
      return Qt::DotLine;
    case sgDash:
      return Qt::DashLine;
    default:
      return Qt::SolidLine;
  }
}

double SaneFactor(double value, double fallback, double low, double high) {
  if (!std::isfinite(value) || value <= 0) return fallback;
  return std::clamp(value, low, high);
}

// Medium and any unknown size give 12 pixels. Small with a global factor of 2 gives 11 × 2 = 22.
double BaseTextPixels(const ChartState& state) {
  double pixels = 12;
  switch (state.at<int32_t>(KV527_ATTR(FontSize))) {
    case sgLarge:
      pixels = 13;
      break;
    case sgSmall:
      pixels = 11;
      break;
    default:
      break;
  }
  const double global = SaneFactor(state.getFloat(KV527_ATTR(FontSizeGlobalCntl)), 1.0, 0.5, 3.0);
  return pixels * global;
}

QFont Resized(QFont font, double pixels) {
  // Rounded to whole pixels with a floor of 6, so 5.4 becomes 6.
  font.setPixelSize(std::max(6, static_cast<int>(std::lround(pixels))));
  return font;
}

QFont ChartFont(const std::u16string& face, bool bold, bool italic, bool underline, double pixels) {
  // An empty face name falls back to DejaVu Sans.
  QFont font = Resized(QFont(face.empty() ? QStringLiteral("DejaVu Sans") : QStr(face)), pixels);
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  // A chart's texts are laid out in metrics and drawn on its controls, on pictures and on paper.
  return WithFormFallback(font);
}

namespace {
// One row per brightness; the same text colour also colours the X axis.
struct QuickColours {
  uint32_t desk, graphBack, graphFore, text, shadow, gradientStart, gradientEnd;
};
// Light: white graph on a pale desk; medium: a grey desk; dark: a black graph on a dark desk.
const QuickColours kBrightness[3] = {
    {PEargb(255, 236, 240, 246), PEargb(255, 255, 255, 255), PEargb(255, 128, 128, 128), PEargb(255, 0, 0, 0),
     PEargb(255, 160, 160, 160), PEargb(255, 255, 255, 255), PEargb(255, 206, 218, 236)},
    {PEargb(255, 192, 196, 204), PEargb(255, 240, 240, 240), PEargb(255, 96, 96, 96), PEargb(255, 0, 0, 0),
     PEargb(255, 112, 112, 112), PEargb(255, 224, 226, 230), PEargb(255, 160, 166, 178)},
    {PEargb(255, 48, 52, 60), PEargb(255, 0, 0, 0), PEargb(255, 150, 150, 150), PEargb(255, 255, 255, 255),
     PEargb(255, 16, 16, 16), PEargb(255, 80, 86, 98), PEargb(255, 24, 26, 30)},
};
}  // namespace

void ApplyQuickStyle(ChartState& state, int style) {
  // The style number is stored even when out of range, but then no colours change.
  CHART_INT(state, QuickStyle) = style;
  if (style < 0 || style >= kQuickStyleCount) return;
  // Four frames per brightness, so styles 0 to 3 read row 0, 4 to 7 row 1, and 8 to 11 row 2.
  const QuickColours& c = kBrightness[style / 4];
  CHART_INT(state, DeskColor) = static_cast<int32_t>(c.desk);
  CHART_INT(state, GraphBackColor) = static_cast<int32_t>(c.graphBack);
  CHART_INT(state, GraphForeColor) = static_cast<int32_t>(c.graphFore);
  CHART_INT(state, TextColor) = static_cast<int32_t>(c.text);
  CHART_INT(state, ShadowColor) = static_cast<int32_t>(c.shadow);
  CHART_INT(state, DeskGradientStart) = static_cast<int32_t>(c.gradientStart);
  CHART_INT(state, DeskGradientEnd) = static_cast<int32_t>(c.gradientEnd);
  CHART_INT(state, XAxisColor) = static_cast<int32_t>(c.text);
}

void ApplyComponentDefaults(ChartState& state) {
  // Sets the light colours first. The border type below is stored apart from the style's frame.
  ApplyQuickStyle(state, sgLightInset);
  CHART_INT(state, AllowCustomization) = 1;
  CHART_INT(state, AllowExporting) = 1;
  CHART_INT(state, AllowMaximization) = 1;
  CHART_INT(state, AllowPopup) = 1;
  CHART_INT(state, AllowSubsetsPage) = 1;
  CHART_INT(state, AllowAxisPage) = 1;
  CHART_INT(state, FontSize) = sgMedium;
  CHART_INT(state, DataPrecision) = sgTwoDecimals;
  CHART_INT(state, ShowVertLineAnnotations) = 1;
  CHART_INT(state, ShowGraphAnnotations) = 1;
  CHART_INT(state, LineAnnotationTextSize) = 100;
  CHART_INT(state, GraphAnnotationTextSize) = 100;
  CHART_INT(state, MainTitleBold) = 1;
  CHART_INT(state, BorderTypes) = sgSingleLine;
  state.setFloat(KV527_ATTR(FontSizeGlobalCntl), 0, 1.0f);
  state.setFloat(KV527_ATTR(FontSizeTitleCntl), 0, 1.0f);
  state.setFloat(KV527_ATTR(FontSizeLegendCntl), 0, 1.0f);
  const std::u16string face = u"DejaVu Sans";
  state.setMainTitleFont(face);
  state.setSubTitleFont(face);
  state.setLabelFont(face);
}
