#pragma once
// The chart component's enumerations and how the chart state turns into colours, pens and fonts.
// Archives carry every enumeration as a plain number; the values below are this component's own.
#include <QColor>
#include <QFont>
#include <QPen>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

#include "ChartState.h"

// Chart actions (PEactions).
enum TPEAction {
  sgReinitAndReset = 0,
  sgResetImage = 2,
  sgInvalidateImage = 3,
  sgCustomize = 5,
  sgPrintDialog = 8,
  sgUndoZoom = 19,
};

enum TPlottingMethod { sgLine = 0, sgSpline = 1 };
enum TAxisScaleControl { sgAuto = 0, sgLinear = 1 };
enum TManualScaleControl { sgNoManualScale = 0, sgManualMin = 1, sgManualMax = 2, sgManualMinAndMax = 3 };
enum TDateTimeMode { sgNoDateTime = 0, sgVBDateTime = 1 };
enum TAllowZooming { sgNoZooming = 0, sgHorzZooming = 1, sgVertZooming = 2, sgHorzPlusVertZooming = 3 };
enum TGridStyle { sgThin = 0, sgThick = 1, sgDot = 2, sgDash = 3 };
enum TBorderTypes { sgNoBorder = 0, sgSingleLine = 1, sgDropShadow = 2, sgInset = 3 };
enum TGradientStyle { sgNoGradient = 0, sgVerticalGradient = 1, sgHorizontalGradient = 2 };
enum TDataPrecision { sgNoDecimals = 0, sgOneDecimal = 1, sgTwoDecimals = 2, sgThreeDecimals = 3 };
enum TFontSize { sgLarge = 0, sgMedium = 1, sgSmall = 2 };
enum TCurveGranularity { sgFineLines = 0, sgCoarseLines = 1 };

// Quick styles: a brightness (light, medium, dark) times a frame around the graph area.
enum TQuickStyle {
  sgLightInset = 0,
  sgLightShadow,
  sgLightLine,
  sgLightNoBorder,
  sgMediumInset,
  sgMediumShadow,
  sgMediumLine,
  sgMediumNoBorder,
  sgDarkInset,
  sgDarkShadow,
  sgDarkLine,
  sgDarkNoBorder,
  kQuickStyleCount
};
// The frame part of a quick style: 0 inset, 1 shadow, 2 line, 3 none.
inline int QuickStyleFrame(int style) { return (style >= 0 && style < kQuickStyleCount) ? style % 4 : 0; }

// Line types of series and line annotations.
enum TLineType {
  ltThinSolid = 0,
  ltDash = 1,
  ltDot = 2,
  ltDashDot = 3,
  ltDashDotDot = 4,
  ltMediumSolid = 5,
  ltThickSolid = 6,
  kLineTypeCount
};

// The kit's colour value: alpha × 2^24 + blue × 2^16 + green × 2^8 + red.
constexpr uint32_t PEargb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return (alpha << 24) | (blue << 16) | (green << 8) | red;
}
// A colour value as Qt shows it. Older charts stored colours without alpha; those are opaque.
QColor ChartColor(uint32_t value);
uint32_t ChartColorValue(const QColor& color);

QPen LinePen(int lineType, const QColor& color);
Qt::PenStyle GridPenStyle(int gridStyle);

// Texts of the model as Qt strings and back.
inline QString QStr(std::u16string_view s) {
  return QString::fromUtf16(s.data(), static_cast<int>(s.size()));
}
inline std::u16string U16(const QString& s) { return s.toStdU16String(); }

// The pixel size of ordinary chart text for the chart's FontSize and FontSizeGlobalCntl.
double BaseTextPixels(const kv527::chartstate::ChartState& state);
// A factor kept in the chart (a size control, a percentage): unset, absurd or not a number counts
// as `fallback`, anything else is held to a sane range so that text stays drawable.
double SaneFactor(double value, double fallback, double low, double high);
QFont ChartFont(const std::u16string& face, bool bold, bool italic, bool underline, double pixels);
// `font` at `pixels` pixels, rounded, and never so small that it cannot be read.
QFont Resized(QFont font, double pixels);

// The colours and frame of a quick style, written into the chart.
void ApplyQuickStyle(kv527::chartstate::ChartState& state, int style);
// What a new chart holds before anything configures it or loads an archive into it.
void ApplyComponentDefaults(kv527::chartstate::ChartState& state);
