#pragma once
// The chart component: an x/y line chart with a date/time X axis. It owns one chart state, the
// single source of truth for everything it shows and for what PEstore writes and PEload reads;
// its properties read and write that state, and its actions draw it again with Qwt or open its
// dialogs. Every graph of the program (the real-time graph, graph windows, the data-logger chart)
// is one of these. Its data is ChartData.h's; PESGraphDrawing.cpp builds and draws the plot,
// PESGraphZoom.cpp zooms, scrolls and follows the mouse.
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

#include "ChartApi.h"
#include "ChartData.h"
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
  // Points, append and labels as ChartData.h describes them.
  float YData(int subset, int point) const { return kv527::chartdata::YData(state_, subset, point); }
  bool SetYData(int subset, int point, float value) {
    return kv527::chartdata::SetYData(state_, subset, point, value);
  }
  double XDataII(int subset, int point) const { return kv527::chartdata::XDataII(state_, subset, point); }
  bool SetXDataII(int subset, int point, double value) {
    return kv527::chartdata::SetXDataII(state_, subset, point, value);
  }
  bool PEvsetW(int property, const std::vector<double>& values) {
    // The points move: what is drawn of them must be made again.
    dataMoved_ = true;
    return kv527::chartdata::Append(state_, property, values);
  }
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
  QString SubsetLabel(int subset) const { return kv527::chartdata::SubsetLabel(state_, subset); }
  void SetSubsetLabels(int subset, const QString& text) {
    kv527::chartdata::SetSubsetLabel(state_, subset, text);
  }
  void SetSubsetColors(int subset, uint32_t color) {
    kv527::chartdata::SetSubsetColor(state_, subset, color);
  }
  void SetSubsetLineTypes(int subset, int lineType) {
    kv527::chartdata::SetSubsetLineType(state_, subset, lineType);
  }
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
  bool SetVertLineAnnotation(int index, double x) {
    return kv527::chartdata::SetVertLineAnnotation(state_, index, x);
  }
  bool SetVertLineAnnotationType(int index, int lineType) {
    return kv527::chartdata::SetVertLineAnnotationType(state_, index, lineType);
  }
  bool SetVertLineAnnotationText(int index, const QString& text) {
    return kv527::chartdata::SetVertLineAnnotationText(state_, index, text);
  }
  bool SetVertLineAnnotationColor(int index, uint32_t color) {
    return kv527::chartdata::SetVertLineAnnotationColor(state_, index, color);
  }

  // ---- Zoom ----------------------------------------------------------------------------------------
  // Zooms to the X range [x0, x1] (chart units) and the Y range [y0, y1], as a drag on the graph
  // would with the chart's AllowZooming: a horizontal zoom keeps Y, a vertical one keeps X.
  void ZoomIn(const QRectF& rangeInChartUnits);
  bool Zoomed() const { return state_.ZoomMode() != 0; }

  // ---- Drawing -------------------------------------------------------------------------------------
  // After point `point` of every series was written (or left null), past the last point drawn:
  // draws it onto what is drawn, moves the scales as the chart's state says, and repaints the graph
  // area (and the axes when they moved), without making the chart again. A chart that cannot take
  // it that way (its points moved, their count or their series changed since it was drawn, a point
  // not after the last one drawn) is made again and redrawn in full, as sgResetImage and
  // sgInvalidateImage would.
  void DrawAddedPoint(int point);
  QwtPlot* Plot() const { return plot_; }
  // The size of a chart with the component's default look, in this chart's margins and with the
  // scroll bars it shows; its least size as well. What it shows and how its set-up dresses it (its
  // scales' labels, its titles and fonts) leave the room a window gives it as it was.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text the cursor prompt shows at a canvas position (empty when prompting is off).
  QString CursorPrompt(const QPointF& canvasPos) const;
  // Plot coordinates of a chart X value (milliseconds on a date/time axis) and back.
  double PlotX(double chartX) const { return kv527::chartdata::PlotX(state_, chartX); }
  double ChartX(double plotX) const { return kv527::chartdata::ChartX(state_, plotX); }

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
  void ApplyMargins();
  void ApplyScales();
  void ApplyCurves();
  void ApplyAnnotations();
  void ApplyInteraction();
  void UpdateScrollBars();
  void ScrollTo();
  ZoomView CurrentZoom() const;
  void SetZoom(const ZoomView& view);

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
  // The append operation moved the points since the last reset.
  bool dataMoved_ = false;
  // What decides where each point of the data is drawn, as the last reset found it: a point can
  // be added to what is drawn only while it is the same.
  std::vector<double> DataLayout() const;
  std::vector<double> drawnLayout_;
  // Full extent of the drawn data and scales, before any zoom (plot coordinates).
  QRectF fullRange_;
};
