// The plot of a chart: built once, and made again from the chart state by every reset.
#include <qwt_date_scale_draw.h>
#include <qwt_date_scale_engine.h>
#include <qwt_legend.h>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_layout.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_picker.h>
#include <qwt_scale_engine.h>
#include <qwt_scale_widget.h>
#include <qwt_symbol.h>

#include <QEvent>
#include <QGridLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <limits>

#include "DateTime.h"
#include "Errors.h"
#include "LocaleFormats.h"
#include "NumberFormat.h"
#include "PESGraph.h"
#include "StoredPlainText.h"
#include "StoredRichText.h"
#include "SubsetCurve.h"

using kv527::chartdata::kMaxAnnotations;
using kv527::chartdata::kMsPerDay;

#define CHART_INT(Name) state_.at<int32_t>(KV527_ATTR(Name))

namespace {
constexpr int kMinImageMargin = 4;

// True for any value but NaN and ±infinity; scale limits and annotation positions that fail it are
// treated as unset.
bool Finite(double v) { return std::isfinite(v); }

// A scale that Qwt can divide: finite, and of some width.
void MakeDrawable(double& low, double& high, double fallbackLow, double fallbackHigh, double widen) {
  // Either bound not finite replaces both. With no curve holding data, the bounds arrive as +inf
  // and -inf and the scale becomes fallbackLow..fallbackHigh.
  if (!Finite(low) || !Finite(high)) {
    low = fallbackLow;
    high = fallbackHigh;
  }
  // Runs after the fallback, so it also catches equal fallbacks. A single point at y = 5 with
  // widen 1 gives the scale 4..6.
  if (low == high) {
    low -= widen;
    high += widen;
  }
}

// Grid lines inside the graph only: those on its edges would double the frame.
class InnerGrid : public QwtPlotGrid {
 public:
  // Qwt hands the grid each new scale division; only the grid's copy loses its edge ticks, and the
  // axis scales keep all of theirs.
  void updateScaleDiv(const QwtScaleDiv& xDiv, const QwtScaleDiv& yDiv) override {
    QwtPlotGrid::updateScaleDiv(Inner(xDiv), Inner(yDiv));
  }

 private:
  static QwtScaleDiv Inner(const QwtScaleDiv& div) {
    // Dates are millions of milliseconds: a tick on an edge may miss it by a rounding.
    const double near = 1e-6 * std::fabs(div.range());
    auto onEdge = [&](double t) {
      return std::fabs(t - div.lowerBound()) <= near || std::fabs(t - div.upperBound()) <= near;
    };
    QwtScaleDiv inner = div;
    // Covers the minor, medium and major tick lists in turn, which sit in that order between these
    // two values of Qwt's tick type.
    for (int type = QwtScaleDiv::MinorTick; type <= QwtScaleDiv::MajorTick; ++type) {
      QList<double> ticks;
      for (double t : div.ticks(type))
        if (!onEdge(t)) ticks.append(t);
      inner.setTicks(type, ticks);
    }
    return inner;
  }
};

// A plot that a reset lays out once. Each title, axis font or legend that QwtPlot is given lays
// the whole plot out again at once, measuring every text of it, and a reset gives it several.
class ChartPlot : public QwtPlot {
 public:
  using QwtPlot::QwtPlot;

  // While any OneLayout guard lives, the request is only recorded; the last guard to end does one
  // real layout for all of them.
  void updateLayout() override {
    if (batched_ > 0) {
      layoutAsked_ = true;
      return;
    }
    QwtPlot::updateLayout();
  }

  // The layouts asked for while one lives are done once, when the last one ends.
  class OneLayout {
   public:
    // The cast needs the plot to be a ChartPlot, as plot_ is. Nested guards only raise the count,
    // so only the outermost one lays out.
    explicit OneLayout(QwtPlot* plot) : plot_(static_cast<ChartPlot*>(plot)) { ++plot_->batched_; }
    ~OneLayout() {
      // If nothing asked for a layout while batched, ending the guard costs nothing.
      if (--plot_->batched_ == 0 && plot_->layoutAsked_) {
        // The flag is cleared first and batched_ is already zero, so the call goes straight
        // through to QwtPlot::updateLayout.
        plot_->layoutAsked_ = false;
        plot_->updateLayout();
      }
    }
    // Not copyable, so each increment of batched_ is matched by exactly one decrement.
    OneLayout(const OneLayout&) = delete;
    OneLayout& operator=(const OneLayout&) = delete;

   private:
    ChartPlot* plot_;
  };

 private:
  // Number of OneLayout guards alive on this plot.
  int batched_ = 0;
  // Set when a layout was held back; read and cleared by the last guard.
  bool layoutAsked_ = false;
};

// The cursor prompt of a chart.
class PromptPicker : public QwtPlotPicker {
 public:
  // Tracks in xBottom/yLeft coordinates with no rubber band, and starts with its text off;
  // ApplyInteraction turns it on when a prompt is wanted.
  PromptPicker(PESGraph* graph, QWidget* canvas)
      : QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::NoRubberBand, QwtPicker::AlwaysOff,
                      canvas),
        graph_(graph) {
    // The tracker machine follows the mouse without a button held, so the prompt follows plain
    // hovering.
    setStateMachine(new QwtPickerTrackerMachine);
  }

 protected:
  // Qwt asks for this text at each mouse position, in plot coordinates. The words come from
  // CursorPrompt, drawn in the chart's font on a pale background with alpha 230 of 255.
  QwtText trackerTextF(const QPointF& pos) const override {
    QwtText text(graph_->CursorPrompt(pos));
    text.setFont(graph_->font());
    text.setColor(Qt::black);
    text.setBackgroundBrush(QColor(255, 255, 225, 230));
    text.setBorderPen(QPen(QColor(120, 120, 120)));
    return text;
  }

 private:
  // Not owned; the chart creates this picker and outlives it.
  PESGraph* graph_;
};
}  // namespace

PESGraph::PESGraph(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PESGraph1"));
  // Defaults go into state_ before anything below reads it; ApplyMargins at the end of the
  // constructor depends on them.
  ApplyComponentDefaults(state_);

  auto* layout = new QGridLayout(this);
  layout->setSpacing(0);
  plot_ = new ChartPlot(this);
  // Holds back every layout the set-up below asks for, until the constructor returns.
  const ChartPlot::OneLayout oneLayout(plot_);
  plot_->setAutoFillBackground(false);
  // With auto replot off, changes show only on the explicit replot calls in InvalidateImage and
  // DrawAddedPoint.
  plot_->setAutoReplot(false);
  auto* canvas = new QwtPlotCanvas(plot_);
  // Without the canvas's cached pixmap, each replot draws the plot items anew.
  canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
  plot_->setCanvas(canvas);
  plot_->enableAxis(QwtPlot::yRight, false);
  plot_->enableAxis(QwtPlot::xTop, false);
  // Tick labels are drawn on every paint; laid out once, they are drawn again as they are.
  for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft})
    plot_->setAxisScaleDraw(axis, new StoredLabelScaleDraw<QwtScaleDraw>);
  plot_->setAxisMaxMajor(QwtPlot::xBottom, 6);
  // The graph area ends where the scales end and the axes run along its edges.
  plot_->plotLayout()->setAlignCanvasToScales(true);
  plot_->plotLayout()->setSpacing(0);
  // No gap between the scales and the graph area, so the axes sit on its edges.
  for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) plot_->axisWidget(axis)->setMargin(0);
  layout->addWidget(plot_, 0, 0);
  vertScroll_ = new QScrollBar(Qt::Vertical, this);
  horzScroll_ = new QScrollBar(Qt::Horizontal, this);
  // Both bars work in units of 0..1000. UpdateScrollBars maps the full data range onto these units
  // and sets the shown part as the page step.
  vertScroll_->setRange(0, 1000);
  horzScroll_->setRange(0, 1000);
  vertScroll_->setObjectName(QStringLiteral("VertZoomScroll"));
  horzScroll_->setObjectName(QStringLiteral("HorzZoomScroll"));
  // They stay hidden until UpdateScrollBars finds a zoomed view narrower than the full range.
  vertScroll_->hide();
  horzScroll_->hide();
  // The plot sits in cell (0,0), the vertical bar to its right and the horizontal bar below it.
  layout->addWidget(vertScroll_, 0, 1);
  layout->addWidget(horzScroll_, 1, 0);
  // Both bars lead to ScrollTo, which ignores the value changes that UpdateScrollBars makes
  // itself.
  connect(horzScroll_, &QScrollBar::valueChanged, this, [this] { Guarded([this] { ScrollTo(); }); });
  connect(vertScroll_, &QScrollBar::valueChanged, this, [this] { Guarded([this] { ScrollTo(); }); });

  grid_ = new InnerGrid;
  grid_->attach(plot_);
  legend_ = new QwtLegend;
  plot_->insertLegend(legend_, QwtPlot::BottomLegend);
  tracker_ = new PromptPicker(this, canvas);
  // As a child of the canvas, its geometry is in canvas pixels, the same coordinates the event
  // filter gets for canvas mouse events.
  rubberBand_ = new QRubberBand(QRubberBand::Rectangle, canvas);

  // The canvas filter drives zoom dragging and clicks. The plot's other children (scales, title,
  // legend) are filtered only so that a left release on them raises OnClick.
  canvas->installEventFilter(this);
  for (QWidget* child : plot_->findChildren<QWidget*>()) {
    if (child != canvas) child->installEventFilter(this);
  }
  // Built from the state when it is first drawn: the set-up or load that comes first would
  // otherwise build it again at once. Its margins are there from the start, for its size hint.
  ApplyMargins();
  // A nonzero Property2905 marks the image as not yet built; showEvent and InvalidateImage then
  // call ResetImage, which sets it back to 0.
  state_.Property2905 = 1;
}

PESGraph::~PESGraph() = default;
void PESGraph::ResetImage() {
  // The order matters. ApplyScales takes the data bounds from the curves that ApplyCurves builds.
  // ApplyAnnotations sizes its text from the font set by ApplyLook. UpdateScrollBars reads the
  // axis intervals and fullRange_ left by ApplyScales.
  const ChartPlot::OneLayout oneLayout(plot_);
  ApplyLook();
  ApplyCurves();
  ApplyScales();
  ApplyAnnotations();
  ApplyInteraction();
  UpdateScrollBars();
  // The plot hides an empty legend when it lays itself out, and a hidden legend that gets entries
  // asks for no new layout: curves that come after a time without any (the set-up and Clear empty
  // the Y data) would leave the series unnamed.
  if (legend_->isHidden() != legend_->isEmpty()) plot_->updateLayout();
  state_.Property2905 = 0;
  // Together with drawnLayout_, this lets DrawAddedPoint decide whether the next point can simply
  // be appended to the drawn curves.
  dataMoved_ = false;
  drawnLayout_ = DataLayout();
}

std::vector<double> PESGraph::DataLayout() const {
  // Every value that shapes the curves, as doubles so the null value fits alongside the counts;
  // any change from drawnLayout_ forces a full rebuild.
  return {static_cast<double>(state_.Subsets()),
          static_cast<double>(state_.Points()),
          static_cast<double>(kv527::chartdata::DrawnSubsets(state_)),
          static_cast<double>(state_.SubsetByPoint()),
          static_cast<double>(state_.UsingXDataII()),
          static_cast<double>(state_.DateTimeMode()),
          static_cast<double>(state_.PlottingMethod(0)),
          state_.NullDataValueY()};
}

QSize PESGraph::sizeHint() const {
  // The plot of a chart built with the default look, measured once: the same for every chart.
  static QSize defaultPlot;
  // A sizeHint reached while the temporary chart is being built sees this flag and skips
  // measuring; it finds defaultPlot still invalid.
  static bool measuring = false;
  if (!defaultPlot.isValid() && !measuring) {
    measuring = true;
    PESGraph chart;
    chart.ResetImage();
    defaultPlot = chart.plot_->sizeHint();
    measuring = false;
  }
  const QMargins margins = layout()->contentsMargins();
  // expandedTo turns the invalid (-1,-1) of a hint asked during measuring into 0×0, so only the
  // margins are counted.
  QSize size = defaultPlot.expandedTo(QSize(0, 0)) +
               QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
  // Visible scroll bars add their own width or height to the plot's.
  if (!vertScroll_->isHidden()) size.rwidth() += vertScroll_->sizeHint().width();
  if (!horzScroll_->isHidden()) size.rheight() += horzScroll_->sizeHint().height();
  return size;
}

// The minimum equals the hint, so the chart is never laid out smaller than the default plot plus
// margins.
QSize PESGraph::minimumSizeHint() const { return sizeHint(); }

void PESGraph::DrawAddedPoint(int point) {
  const kv527::chartdata::DrawnPoints drawn(state_);
  // Appending is allowed only on a built image (Property2905 == 0), with no data moved since, and
  // with the same DataLayout as when it was drawn.
  bool addable = state_.Property2905 == 0 && !dataMoved_ && drawnLayout_ == DataLayout();
  // The point must lie past the last point of every curve: curves that end at point 9 can take
  // point 10, but point 7 needs a rebuild.
  for (const SubsetCurve* curve : curves_) addable = addable && point > curve->LastPoint();
  if (!addable) {
    ResetImage();
    InvalidateImage();
    return;
  }
  QPointF p;
  // Subsets that have no drawable value at this point get nothing appended.
  for (size_t subset = 0; subset < curves_.size(); ++subset)
    if (drawn.At(static_cast<int>(subset), point, &p)) curves_[subset]->AddPoint(p, point);
  // The scales follow the data and the X window; the axes are drawn again only when they moved,
  // and of the rest only the graph area.
  ApplyScales();
  UpdateScrollBars();
  plot_->replot();
}

void PESGraph::InvalidateImage() {
  // A load marks the drawn image stale; it is made again before it shows.
  if (state_.Property2905 != 0) ResetImage();
  // replot redraws the plot; update repaints this widget's desk and border in paintEvent.
  plot_->replot();
  update();
}

void PESGraph::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The first show builds the image that the constructor left marked stale.
  if (state_.Property2905 != 0) Guarded([this] { InvalidateImage(); });
}

// ---- Look ----------------------------------------------------------------------------------------------

void PESGraph::ApplyLook() {
  // All fonts are sized as multiples of this base text size in pixels.
  const double text = BaseTextPixels(state_);
  const double titleFactor = SaneFactor(state_.getFloat(KV527_ATTR(FontSizeTitleCntl)), 1.0, 0.5, 3.0);
  const QColor textColor = ChartColor(static_cast<uint32_t>(CHART_INT(TextColor)));
  const QFont labelFont = ChartFont(state_.LabelFont(), CHART_INT(LabelBold), CHART_INT(LabelItalic),
                                    CHART_INT(LabelUnderline), text);
  // Set only on a change. The cursor prompt uses this font, and ApplyAnnotations reads it back as
  // its label font.
  if (font() != labelFont) setFont(labelFont);

  // Title and subtitle, one above the other; a blank subtitle still keeps its line.
  const QString main = MainTitle(), sub = SubTitle();
  QString html;
  // Each part becomes a span with its font written out as CSS, and parts are joined by <br>.
  // Escaping shows < and & as text; spaces become &nbsp; so runs of spaces survive and a title
  // never wraps between words.
  auto line = [&html](const QString& s, const QFont& f) {
    if (!html.isEmpty()) html += QStringLiteral("<br>");
    html +=
        QStringLiteral(
            "<span style=\"font-family:'%1'; font-size:%2px; font-weight:%3; font-style:%4;%5\">%6</span>")
            .arg(f.family())
            .arg(f.pixelSize())
            .arg(f.bold() ? 700 : 400)
            .arg(f.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
            .arg(f.underline() ? QStringLiteral(" text-decoration:underline;") : QString())
            .arg(s.isEmpty() ? QStringLiteral("&nbsp;")
                             : s.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
  };
  // The main title is 1.5 times the base text and the subtitle 1.15 times, both scaled by
  // titleFactor. A 12 px base with factor 1 gives 18 px and 13.8 px.
  const QFont mainFont =
      ChartFont(state_.MainTitleFont(), CHART_INT(MainTitleBold), CHART_INT(MainTitleItalic),
                CHART_INT(MainTitleUnderline), text * 1.5 * titleFactor);
  const QFont subFont = ChartFont(state_.SubTitleFont(), CHART_INT(SubTitleBold), CHART_INT(SubTitleItalic),
                                  CHART_INT(SubTitleUnderline), text * 1.15 * titleFactor);
  if (!main.isEmpty()) line(main, mainFont);
  if (!sub.isEmpty()) line(sub, subFont);
  QwtText title(html, StoredRichTextFormat());
  title.setFont(mainFont);
  title.setColor(textColor);
  // Each of these lays the plot out again, measuring every text of it: only what changed is set.
  const QwtText shownTitle = html.isEmpty() ? QwtText() : title;
  if (plot_->title() != shownTitle) plot_->setTitle(shownTitle);

  QFont axisTitleFont = labelFont;
  axisTitleFont.setBold(true);
  const QColor xColor = ChartColor(static_cast<uint32_t>(state_.XAxisColor()));
  const QColor yColor = ChartColor(static_cast<uint32_t>(state_.YAxisColor(0)));
  // Every setter is skipped when its value is unchanged, since each one set lays the plot out
  // again.
  auto styleAxis = [&](int axis, const QString& label, const QColor& color) {
    QwtText t = StoredIfPlain(QwtText(label));
    t.setFont(axisTitleFont);
    t.setColor(color);
    // The font first: a new title lays the scale out in the font it then has.
    if (plot_->axisFont(axis) != labelFont) plot_->setAxisFont(axis, labelFont);
    if (plot_->axisTitle(axis) != t) plot_->setAxisTitle(axis, t);
    QwtScaleWidget* w = plot_->axisWidget(axis);
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    // Both colour roles follow the axis colour, so tick labels and the scale line share it.
    if (w->palette() != pal) w->setPalette(pal);
  };
  styleAxis(QwtPlot::xBottom, XAxisLabel(), xColor);
  styleAxis(QwtPlot::yLeft, YAxisLabel(), yColor);
  // The axes never shown lay their scales out all the same: in the font looked up for the others.
  for (int axis : {QwtPlot::yRight, QwtPlot::xTop})
    if (plot_->axisFont(axis) != labelFont) plot_->setAxisFont(axis, labelFont);

  auto* canvas = static_cast<QwtPlotCanvas*>(plot_->canvas());
  QPalette canvasPalette = canvas->palette();
  // Window fills the graph background through auto-fill; Dark and Light feed the shading of the
  // panel frames chosen below.
  canvasPalette.setColor(QPalette::Window, ChartColor(static_cast<uint32_t>(CHART_INT(GraphBackColor))));
  canvasPalette.setColor(QPalette::Dark, ChartColor(static_cast<uint32_t>(CHART_INT(ShadowColor))));
  canvasPalette.setColor(QPalette::Light, ChartColor(static_cast<uint32_t>(CHART_INT(GraphBackColor))));
  canvasPalette.setColor(QPalette::WindowText, ChartColor(static_cast<uint32_t>(CHART_INT(GraphForeColor))));
  if (canvas->palette() != canvasPalette) canvas->setPalette(canvasPalette);
  canvas->setAutoFillBackground(true);
  // Any value outside 0..2 leaves the graph area without a frame.
  switch (QuickStyleFrame(state_.QuickStyle())) {
    case 0:
      canvas->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      canvas->setLineWidth(2);
      break;
    case 1:
      canvas->setFrameStyle(QFrame::Panel | QFrame::Raised);
      canvas->setLineWidth(2);
      break;
    case 2:
      canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
      canvas->setLineWidth(1);
      break;
    default:
      canvas->setFrameStyle(QFrame::NoFrame);
      break;
  }

  QColor gridColor = ChartColor(static_cast<uint32_t>(CHART_INT(GraphForeColor)));
  // Alpha 150 of 255 lets the background show through the grid lines.
  gridColor.setAlpha(150);
  // Widths in screen pixels that scale with the page: a hairline would all but vanish on paper.
  QPen gridPen(gridColor, state_.GridStyle() == sgThick ? 1.5 : 1.0, GridPenStyle(state_.GridStyle()));
  gridPen.setCosmetic(false);
  grid_->setPen(gridPen);

  const double legendFactor = SaneFactor(state_.getFloat(KV527_ATTR(FontSizeLegendCntl)), 1.0, 0.5, 3.0);
  const QFont legendFont = Resized(labelFont, text * legendFactor);
  // Changed only when different; ApplyCurves later gives the series titles this same font.
  if (legend_->font() != legendFont) legend_->setFont(legendFont);
  QPalette legendPalette = legend_->palette();
  legendPalette.setColor(QPalette::WindowText, textColor);
  legendPalette.setColor(QPalette::Text, textColor);
  if (legend_->palette() != legendPalette) legend_->setPalette(legendPalette);

  // The base text size may have changed, and the margins are measured in it.
  ApplyMargins();
  update();
}

void PESGraph::ApplyMargins() {
  // Room around the chart: the border, then each side's adjustment in hundredths of a text line,
  // never so little that the outermost axis labels touch the border.
  const double text = BaseTextPixels(state_);
  // The drop shadow's 5 leaves room for the 4-pixel shadow strips that paintEvent draws along the
  // bottom and right.
  const int border = state_.BorderTypes() == sgNoBorder ? 0 : state_.BorderTypes() == sgDropShadow ? 5 : 3;
  auto adjusted = [&](int32_t hundredths) {
    // Hundredths are clamped to ±1000 before scaling. With a 12 px base, 50 gives 6 + 6 = 12 and,
    // with a border of 3, a margin of 15; -100 gives -6, raised to 4, so 7 in all.
    const double px = 6 + text * std::clamp(hundredths, -1000, 1000) / 100.0;
    return border + std::clamp(static_cast<int>(std::lround(px)), kMinImageMargin, 200);
  };
  layout()->setContentsMargins(adjusted(CHART_INT(ImageAdjustLeft)), adjusted(CHART_INT(ImageAdjustTop)),
                               adjusted(state_.ImageAdjustRight()), adjusted(CHART_INT(ImageAdjustBottom)));
}

namespace {
// An outline as QPainter::drawRect strokes the rectangle with a one-pixel pen: along the edges of
// the rectangle one pixel wider and higher. On the screen an opaque one is filled in as four
// strips, the same pixels at a fraction of the cost of the stroke.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& color) {
  const QPaintEngine* engine = painter.paintEngine();
  // Strips overlap at the corners, so a translucent colour would show darker there. Antialiasing,
  // transforms and other engines draw differently, so all of these keep the real stroke.
  if (color.alpha() != 255 || !engine || engine->type() != QPaintEngine::Raster ||
      painter.testRenderHint(QPainter::Antialiasing) || !painter.transform().isIdentity()) {
    painter.setPen(color);
    painter.drawRect(rect);
    return;
  }
  // One pixel wider and higher: a rect at (0,0) of 100×50 gives strips reaching x = 100 and y =
  // 50, as the stroke would.
  const QRect o(rect.topLeft(), QSize(rect.width() + 1, rect.height() + 1));
  painter.fillRect(QRect(o.left(), o.top(), o.width(), 1), color);
  painter.fillRect(QRect(o.left(), o.bottom(), o.width(), 1), color);
  painter.fillRect(QRect(o.left(), o.top(), 1, o.height()), color);
  painter.fillRect(QRect(o.right(), o.top(), 1, o.height()), color);
}
}  // namespace

void PESGraph::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  const QColor desk = ChartColor(static_cast<uint32_t>(CHART_INT(DeskColor)));
  const int style = state_.DeskGradientStyle();
  if (style == sgVerticalGradient || style == sgHorizontalGradient) {
    // A vertical gradient runs top to bottom, a horizontal one left to right.
    QLinearGradient gradient(r.topLeft(), style == sgVerticalGradient ? r.bottomLeft() : r.topRight());
    gradient.setColorAt(0, ChartColor(static_cast<uint32_t>(CHART_INT(DeskGradientStart))));
    gradient.setColorAt(1, ChartColor(static_cast<uint32_t>(CHART_INT(DeskGradientEnd))));
    painter.fillRect(r, gradient);
  } else {
    painter.fillRect(r, desk);
  }
  const QColor line = ChartColor(static_cast<uint32_t>(CHART_INT(ShadowColor)));
  switch (state_.BorderTypes()) {
    case sgSingleLine:
      // The rect is shrunk by one because the outline covers one more pixel than the rect, which
      // keeps it inside the widget.
      DrawOutline(painter, r.adjusted(0, 0, -1, -1), line);
      break;
    case sgDropShadow:
      // Two 4-pixel strips, set in 4 pixels from the top-left corner. The outline shrinks by 5, so
      // on a 200-pixel-wide chart it ends at x = 195, clear of the strip on the right.
      painter.fillRect(QRect(r.left() + 4, r.bottom() - 3, r.width() - 4, 4), line);
      painter.fillRect(QRect(r.right() - 3, r.top() + 4, 4, r.height() - 4), line);
      DrawOutline(painter, QRect(r.left(), r.top(), r.width() - 5, r.height() - 5), line.darker(130));
      break;
    case sgInset:
      // Dark on the top and left, and the lightened desk colour on the bottom and right, so the
      // chart looks sunk in.
      painter.setPen(line);
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.setPen(desk.lighter(140));
      painter.drawLine(r.bottomLeft(), r.bottomRight());
      painter.drawLine(r.topRight(), r.bottomRight());
      break;
    default:
      break;
  }
}

// ---- Curves and scales -------------------------------------------------------------------------------
void PESGraph::ApplyCurves() {
  const int count = kv527::chartdata::DrawnSubsets(state_);
  // Curves beyond the drawn subset count are deleted; new ones are attached untitled and get their
  // title in the loop below.
  while (static_cast<int>(curves_.size()) > count) {
    delete curves_.back();
    curves_.pop_back();
  }
  while (static_cast<int>(curves_.size()) < count) {
    curves_.push_back(new SubsetCurve(QString()));
    curves_.back()->attach(plot_);
  }

  // Subset 0's plotting method decides spline drawing for every curve.
  const bool spline = state_.PlottingMethod(0) == sgSpline;
  for (int subset = 0; subset < count; ++subset) {
    SubsetCurve* curve = curves_[static_cast<size_t>(subset)];
    QwtText title = StoredIfPlain(QwtText(SubsetLabel(subset)));
    // The legend font was set by ApplyLook, which ResetImage runs before this.
    title.setFont(legend_->font());
    curve->setTitle(title);
    curve->setPen(LinePen(kv527::chartdata::DrawnSubsetLineType(state_, subset),
                          ChartColor(kv527::chartdata::DrawnSubsetColor(state_, subset))));
    curve->SetRuns(kv527::chartdata::DrawnRuns(state_, subset), spline);
  }
}

void PESGraph::ApplyScales() {
  const bool dates = state_.DateTimeMode() == sgVBDateTime;
  // The scale draw and engine are swapped only when date mode changes, since each swap lays the
  // plot out again.
  if (dates != (dynamic_cast<const QwtDateScaleDraw*>(plot_->axisScaleDraw(QwtPlot::xBottom)) != nullptr)) {
    if (dates) {
      // UTC keeps millisecond values free of any time-zone shift. Each tick interval gets its own
      // format; below a day the time goes on a first line above the date.
      auto* draw = new StoredLabelScaleDraw<QwtDateScaleDraw>(Qt::UTC);
      const QString date = ShortDateFormat();
      draw->setDateFormat(QwtDate::Millisecond, QStringLiteral("hh:mm:ss\n") + date);
      draw->setDateFormat(QwtDate::Second, QStringLiteral("hh:mm:ss\n") + date);
      draw->setDateFormat(QwtDate::Minute, QStringLiteral("hh:mm\n") + date);
      draw->setDateFormat(QwtDate::Hour, QStringLiteral("hh:mm\n") + date);
      draw->setDateFormat(QwtDate::Day, date);
      draw->setDateFormat(QwtDate::Week, date);
      draw->setDateFormat(QwtDate::Month, QStringLiteral("MMM yyyy"));
      draw->setDateFormat(QwtDate::Year, QStringLiteral("yyyy"));
      plot_->setAxisScaleDraw(QwtPlot::xBottom, draw);
      plot_->setAxisScaleEngine(QwtPlot::xBottom, new QwtDateScaleEngine(Qt::UTC));
    } else {
      plot_->setAxisScaleDraw(QwtPlot::xBottom, new StoredLabelScaleDraw<QwtScaleDraw>);
      plot_->setAxisScaleEngine(QwtPlot::xBottom, new QwtLinearScaleEngine);
    }
  }
  // Axis lines of one screen pixel that scale with a printed page.
  for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) plot_->axisScaleDraw(axis)->setPenWidth(1);

  double dataMinX = std::numeric_limits<double>::infinity(), dataMaxX = -dataMinX;
  double dataMinY = dataMinX, dataMaxY = dataMaxX;
  // Curves with no data are skipped. If none has data, the bounds stay at ±infinity for
  // MakeDrawable to replace.
  for (const SubsetCurve* curve : curves_) {
    if (curve->dataSize() == 0) continue;
    const QRectF b = curve->boundingRect();
    dataMinX = std::min(dataMinX, b.left());
    dataMaxX = std::max(dataMaxX, b.right());
    dataMinY = std::min(dataMinY, b.top());
    dataMaxY = std::max(dataMaxY, b.bottom());
  }
  const int xControl = state_.ManualScaleControlX();
  const int yControl = state_.ManualScaleControlY(0);
  // Each manual bit replaces one bound. Manual X values are passed through PlotX so they share the
  // curves' coordinates.
  double minX = (xControl & sgManualMin) ? PlotX(ManualMinX()) : dataMinX;
  double maxX = (xControl & sgManualMax) ? PlotX(ManualMaxX()) : dataMaxX;
  double minY = (yControl & sgManualMin) ? ManualMinY() : dataMinY;
  double maxY = (yControl & sgManualMax) ? ManualMaxY() : dataMaxY;
  // Dates fall back to one day and widen a single instant by 60000 ms (one minute) on each side;
  // numbers fall back to 0..1 and widen by 1.
  MakeDrawable(minX, maxX, 0.0, dates ? kMsPerDay : 1.0, dates ? 60000.0 : 1.0);
  MakeDrawable(minY, maxY, 0.0, 1.0, 1.0);
  // Normalized even if a manual minimum exceeds the maximum; the scroll bars measure against this
  // full range.
  fullRange_ = QRectF(QPointF(std::min(minX, maxX), std::min(minY, maxY)),
                      QPointF(std::max(minX, maxX), std::max(minY, maxY)));

  if (state_.ZoomMode() != 0) {
    double zx0 = PlotX(state_.ZoomMinX()), zx1 = PlotX(state_.ZoomMaxX());
    double zy0 = state_.ZoomMinY(0), zy1 = state_.ZoomMaxY(0);
    // Each zoomed axis is used only when both limits are finite and differ; otherwise that axis
    // keeps its full range.
    if (Finite(zx0) && Finite(zx1) && zx0 != zx1) {
      minX = zx0;
      maxX = zx1;
    }
    if (Finite(zy0) && Finite(zy1) && zy0 != zy1) {
      minY = zy0;
      maxY = zy1;
    }
  }
  plot_->setAxisScale(QwtPlot::xBottom, minX, maxX);
  plot_->setAxisScale(QwtPlot::yLeft, minY, maxY);
  // Brings axisInterval up to date now, because UpdateScrollBars reads it right after.
  plot_->updateAxes();
}

void PESGraph::ApplyAnnotations() {
  // Every marker is rebuilt on each call, so the state's annotation lists are the only source.
  for (QwtPlotMarker* m : markers_) {
    m->detach();
    delete m;
  }
  markers_.clear();
  const double text = BaseTextPixels(state_);
  const QFont labelFont = font();

  if (state_.ShowVertLineAnnotations() != 0) {
    const auto& xs = state_.VertLineAnnotation();
    const auto& types = state_.VertLineAnnotationType();
    const auto& colors = state_.VertLineAnnotationColor();
    const auto& texts = state_.VertLineAnnotationText();
    const QFont f =
        Resized(labelFont, text * SaneFactor(state_.LineAnnotationTextSize(), 100, 25, 400) / 100.0);
    const size_t n = std::min<size_t>(xs.size(), kMaxAnnotations);
    for (size_t i = 0; i < n; ++i) {
      const double x = PlotX(xs[i]);
      if (!Finite(x)) continue;
      // A missing colour or line type falls back to a fixed colour and a thin solid line.
      const QColor color = ChartColor(i < colors.size() ? colors[i] : PEargb(255, 0, 0, 0));
      auto* marker = new QwtPlotMarker;
      marker->setLineStyle(QwtPlotMarker::VLine);
      marker->setLinePen(LinePen(i < types.size() ? static_cast<int>(types[i]) : ltThinSolid, color));
      marker->setXValue(x);
      const QString label = i < texts.items.size() ? QStr(texts.items[i]) : QString();
      if (!label.isEmpty()) {
        QwtText t(label);
        t.setFont(f);
        t.setColor(color);
        t.setBackgroundBrush(QColor(255, 255, 255, 200));
        marker->setLabel(t);
        marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
      }
      // Point annotations at 31 draw above line annotations at 30.
      marker->setZ(30);
      marker->attach(plot_);
      markers_.push_back(marker);
    }
  }

  if (state_.ShowGraphAnnotations() != 0) {
    const auto& xs = state_.GraphAnnotationX();
    const auto& ys = state_.GraphAnnotationY();
    const auto& colors = state_.GraphAnnotationColor();
    const auto& texts = state_.GraphAnnotationText();
    const QFont f =
        Resized(labelFont, text * SaneFactor(state_.GraphAnnotationTextSize(), 100, 25, 400) / 100.0);
    // n is the shortest of the X list, the Y list and the cap, so every i below indexes both
    // coordinates.
    const size_t n = std::min<size_t>({xs.size(), ys.size(), static_cast<size_t>(kMaxAnnotations)});
    for (size_t i = 0; i < n; ++i) {
      const double x = PlotX(xs[i]);
      // Both coordinates must be finite; an entry with either unset is skipped.
      if (!Finite(x) || !Finite(ys[i])) continue;
      const QColor color = ChartColor(i < colors.size() ? colors[i] : PEargb(255, 0, 0, 0));
      auto* marker = new QwtPlotMarker;
      marker->setValue(x, ys[i]);
      marker->setSymbol(new QwtSymbol(QwtSymbol::Ellipse, QBrush(color), QPen(color), QSize(6, 6)));
      const QString label = i < texts.items.size() ? QStr(texts.items[i]) : QString();
      if (!label.isEmpty()) {
        QwtText t(label);
        t.setFont(f);
        t.setColor(color);
        marker->setLabel(t);
        marker->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
      }
      marker->setZ(31);
      marker->attach(plot_);
      markers_.push_back(marker);
    }
  }
}

void PESGraph::ApplyInteraction() {
  // Either prompt mode needs the tracker, and mouse tracking lets the canvas see moves with no
  // button held.
  const bool prompt = state_.CursorPromptTracking() != 0 || CHART_INT(MouseCursorControl) != 0;
  tracker_->setTrackerMode(prompt ? QwtPicker::AlwaysOn : QwtPicker::AlwaysOff);
  plot_->canvas()->setMouseTracking(prompt);
  // The cross cursor shows on the graph whenever dragging can zoom.
  plot_->canvas()->setCursor(state_.AllowZooming() != sgNoZooming ? Qt::CrossCursor : Qt::ArrowCursor);
}

QString PESGraph::CursorPrompt(const QPointF& plotPos) const {
  const bool tracking = state_.CursorPromptTracking() != 0;
  const bool nearest = state_.at<int32_t>(KV527_ATTR(MouseCursorControl)) != 0;
  if (!tracking && !nearest) return {};
  // Y shows 0..3 decimals; numeric X always shows 3.
  const int decimals = std::clamp(state_.at<int32_t>(KV527_ATTR(DataPrecision)), 0, 3);
  auto xText = [this](double plotX) {
    const double x = ChartX(plotX);
    if (state_.DateTimeMode() == sgVBDateTime)
      return FormatShortDate(x) + QLatin1Char(' ') + FormatLongTime(x);
    return FloatToStrF(x, ffFixed, 15, 3);
  };
  if (nearest) {
    // The series point closest to the mouse, measured on screen.
    const QPoint pixel(static_cast<int>(std::lround(plot_->transform(QwtPlot::xBottom, plotPos.x()))),
                       static_cast<int>(std::lround(plot_->transform(QwtPlot::yLeft, plotPos.y()))));
    double best = std::numeric_limits<double>::infinity();
    const SubsetCurve* bestCurve = nullptr;
    int bestIndex = -1;
    for (const SubsetCurve* curve : curves_) {
      double d = 0;
      const int i = curve->closestPoint(pixel, &d);
      // Strict < keeps the earlier curve when two are equally close.
      if (i >= 0 && d < best) {
        best = d;
        bestCurve = curve;
        bestIndex = i;
      }
    }
    if (bestCurve) {
      const QPointF s = bestCurve->sample(static_cast<size_t>(bestIndex));
      // A curve titled A with y 12.5 and x 3, at 2 decimals, gives "A: 12.50  3.000".
      return bestCurve->title().text() + QStringLiteral(": ") + FloatToStrF(s.y(), ffFixed, 15, decimals) +
             QStringLiteral("  ") + xText(s.x());
    }
  }
  // Nearest mode alone shows nothing when no curve has a point.
  if (!tracking) return {};
  return xText(plotPos.x()) + QStringLiteral("  ") + FloatToStrF(plotPos.y(), ffFixed, 15, decimals);
}
