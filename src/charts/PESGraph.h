#pragma once
// The chart component: an x/y line chart with a date/time X axis. It owns one chart state, the
// single source of truth for everything it shows and for what PEstore writes and PEload reads;
// its properties read and write that state, and its actions draw it again with Qwt or open its
// dialogs. Every graph of the program (the real-time graph, graph windows, the data-logger chart)
// is one of these.
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "ChartApi.h"
#include "ChartLook.h"
#include "ChartState.h"

class QScrollBar;
class QwtPlot;
class QwtPlotGrid;
class QwtPlotPicker;
class QwtPlotMarker;
class QwtLegend;
class QRubberBand;
class SubsetCurve;

// The kit properties of the append operation: n X values or n Y values per series.
constexpr int kAppendXDataII = 3659;
constexpr int kAppendYData = 3276;

class PESGraph : public QWidget {
  Q_OBJECT

 public:
  explicit PESGraph(QWidget* parent = nullptr);
  ~PESGraph() override;

  kv527::chartstate::ChartState& State() { return state_; }
  const kv527::chartstate::ChartState& State() const { return state_; }
  // The handle PEstore and PEload take.
  kv527::chartstate::ChartHandle GethObject() const { return registration_.handle(); }

  // The action arguments; the program sets both to 0 before every action.
  int PEnarg1 = 0;
  int PEnarg2 = 0;
  void PEactions(int action);
  // Non-zero when the last customization dialog ended with OK.
  int GetDialogResult() const { return dialogResult_; }

  // ---- Data ----------------------------------------------------------------------------------------
  int Subsets() const { return state_.Subsets(); }
  void SetSubsets(int n) { state_.setSubsets(n); }
  int Points() const { return state_.Points(); }
  void SetPoints(int n) { state_.setPoints(n); }
  // The Y value of a point; the null value where the chart holds none.
  float YData(int subset, int point) const;
  // False when the point lies outside the chart. Point −1 with 0 empties the Y data of every series;
  // points not written since are not drawn.
  bool SetYData(int subset, int point, float value);
  // The X value of a point (a TDateTime on a date/time axis); 0 where the chart holds none.
  double XDataII(int subset, int point) const;
  bool SetXDataII(int subset, int point, double value);
  // The append operation (kit property kAppendXDataII or kAppendYData): `values` holds n values for
  // each series, series after series. Each series drops its first n points, the rest move to the
  // front and the n values take the last places. False when the chart holds no points.
  bool PEvsetW(int property, const std::vector<double>& values);
  // The null value of Y: such points are not drawn.
  double NullDataValueY() const { return state_.NullDataValueY(); }

  // ---- Texts and look -------------------------------------------------------------------------------
  QString MainTitle() const { return QStr(state_.MainTitle()); }
  void SetMainTitle(const QString& text) { state_.setMainTitle(U16(text)); }
  QString SubTitle() const { return QStr(state_.SubTitle()); }
  void SetSubTitle(const QString& text) { state_.setSubTitle(U16(text)); }
  QString XAxisLabel() const { return QStr(state_.XAxisLabel()); }
  void SetXAxisLabel(const QString& text) { state_.setXAxisLabel(U16(text)); }
  // The Y axis is axis 0 (the chart's working axis).
  QString YAxisLabel() const { return QStr(state_.YAxisLabel(0)); }
  void SetYAxisLabel(const QString& text) { state_.setYAxisLabel(0, U16(text)); }
  QString SubsetLabel(int subset) const;
  void SetSubsetLabels(int subset, const QString& text);
  void SetSubsetColors(int subset, uint32_t color);
  void SetSubsetLineTypes(int subset, int lineType);
  // Sets the quick style and the colours that go with it.
  void SetQuickStyle(int style) { ApplyQuickStyle(state_, style); }

  // ---- Scales --------------------------------------------------------------------------------------
  double ManualMinY() const { return state_.ManualMinY(0); }
  void SetManualMinY(double v) { state_.setManualMinY(0, v); }
  double ManualMaxY() const { return state_.ManualMaxY(0); }
  void SetManualMaxY(double v) { state_.setManualMaxY(0, v); }
  double ManualMinX() const { return state_.ManualMinX(); }
  void SetManualMinX(double v) { state_.setManualMinX(v); }
  double ManualMaxX() const { return state_.ManualMaxX(); }
  void SetManualMaxX(double v) { state_.setManualMaxX(v); }

  // ---- Vertical line annotations (the cursor line) ------------------------------------------------------
  // Each index is one line at X; false for a negative or absurd index.
  bool SetVertLineAnnotation(int index, double x);
  bool SetVertLineAnnotationType(int index, int lineType);
  bool SetVertLineAnnotationText(int index, const QString& text);
  bool SetVertLineAnnotationColor(int index, uint32_t color);

  // ---- Zoom ----------------------------------------------------------------------------------------
  // Zooms to the X range [x0, x1] (chart units) and the Y range [y0, y1], as a drag on the graph
  // would with the chart's AllowZooming: a horizontal zoom keeps Y, a vertical one keeps X.
  void ZoomIn(const QRectF& rangeInChartUnits);
  bool Zoomed() const { return state_.ZoomMode() != 0; }

  // ---- Drawing -------------------------------------------------------------------------------------
  QwtPlot* Plot() const { return plot_; }
  // The text the cursor prompt shows at a canvas position (empty when prompting is off).
  QString CursorPrompt(const QPointF& canvasPos) const;
  // Plot coordinates of a chart X value (milliseconds on a date/time axis) and back.
  double PlotX(double chartX) const;
  double ChartX(double plotX) const;

 Q_SIGNALS:
  void OnZoomIn();
  void OnCustomizeDlg();
  void OnClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct ZoomView {
    int mode;
    double minX, maxX, minY, maxY;
  };

  // sgResetImage: every Qwt item made again from the chart state.
  void ResetImage();
  // sgInvalidateImage: drawn again on screen.
  void InvalidateImage();
  void UndoZoom();
  void Customize();
  void PrintDialog();

  void ApplyLook();
  void ApplyScales();
  void ApplyCurves();
  void ApplyAnnotations();
  void ApplyInteraction();
  void UpdateScrollBars();
  void ScrollTo();
  ZoomView CurrentZoom() const;
  void SetZoom(const ZoomView& view);

  // Where point (subset, point) lives in the Y data and XDataII; -1 outside the chart.
  long long DataIndex(int subset, int point) const;
  // The number of values the data arrays need for Subsets × Points, or -1 when that is absurd.
  long long DataSize() const;

  kv527::chartstate::ChartState state_;
  kv527::chartstate::RegisteredChart registration_{state_};
  int dialogResult_ = 0;

  QwtPlot* plot_ = nullptr;
  QwtPlotGrid* grid_ = nullptr;
  QwtLegend* legend_ = nullptr;
  QwtPlotPicker* tracker_ = nullptr;
  std::vector<SubsetCurve*> curves_;
  std::vector<QwtPlotMarker*> markers_;
  QScrollBar* horzScroll_ = nullptr;
  QScrollBar* vertScroll_ = nullptr;
  QRubberBand* rubberBand_ = nullptr;
  QPoint pressPos_;
  bool pressed_ = false;
  bool dragging_ = false;
  bool updatingScrollBars_ = false;
  // Full extent of the drawn data and scales, before any zoom (plot coordinates).
  QRectF fullRange_;
};
