#include "UGraph.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <vector>

#include "ChartSetup.h"
#include "Errors.h"
#include "MdiChild.h"
#include "PESGraph.h"

const char* const kRealTimeGraphCaption = "Real-Time Graph";

const QSize TfrmGraph::kClientSize(855, 531);
const QPoint TfrmGraph::kDesignedPlace(360, 131);

namespace {
// The chart holds 5000 points per series; at 4999 the oldest 100 make room.
constexpr int kRollAt = 4999;
constexpr int kRollBy = 100;

// Where the time window starts after a roll: at the oldest point the chart kept. A graph made
// again while the index ran on holds below it points it never sampled (0.0, or the times the
// template was stored with); those lie before the window's start and would stretch the axis back
// over days or a century, so the window starts at the oldest point of its own, or stays.
TDateTime OldestSampleTime(const PESGraph& chart, int kept, TDateTime windowStart) {
  for (int p = 0; p < kept; ++p) {
    const TDateTime x = chart.XDataII(0, p);
    if (x >= windowStart) return x;
  }
  return windowStart;
}
}  // namespace

TfrmGraph::TfrmGraph(TSharedRecords& records, GraphHost& host, QWidget* parent)
    : QWidget(parent), records_(records), host_(host) {
  setWindowTitle(QStringLiteral("Graph"));
  resize(kClientSize);
  PESGraph1 = new PESGraph(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PESGraph1);

  auto& state = PESGraph1->State();
  state.at<int32_t>(KV527_ATTR(AllowCustomization)) = 1;
  state.at<int32_t>(KV527_ATTR(AllowExporting)) = 1;
  state.at<int32_t>(KV527_ATTR(AllowMaximization)) = 1;
  state.at<int32_t>(KV527_ATTR(DataPrecision)) = sgThreeDecimals;
  state.setAllowZooming(sgNoZooming);
  connect(PESGraph1, &PESGraph::OnZoomIn, this, [this] { Guarded([this] { PESGraph1ZoomIn(); }); });
  connect(PESGraph1, &PESGraph::OnCustomizeDlg, this,
          [this] { Guarded([this] { PESGraph1CustomizeDlg(); }); });
}

TfrmGraph::~TfrmGraph() {
  if (records_.OpenWindows.RealTimeGraph == this) records_.OpenWindows.RealTimeGraph = nullptr;
}

void TfrmGraph::ShowInMdiArea(QMdiArea& area, MdiPlace place) {
  AddToMdiArea(area, place);
  ShowInArea();
}

void TfrmGraph::AddToMdiArea(QMdiArea& area, MdiPlace place) {
  sub_ = AddMdiChild(area, *this, kClientSize, place);
}

void TfrmGraph::ShowInArea() {
  if (sub_) ShowAddedMdiChild(*sub_);
}

QWidget* TfrmGraph::Frame() const {
  if (sub_) return sub_;
  return const_cast<TfrmGraph*>(this);
}

void TfrmGraph::Restore() { Frame()->showNormal(); }

void TfrmGraph::AddRealTimePoint(TDateTime time, const RealTimeSample& rh, const RealTimeSample& temperature,
                                 const RealTimeSample& dewPoint) {
  TRealTimePlot& plot = records_.RealTimePlot;
  PESGraph& chart = *PESGraph1;
  const double null = chart.NullDataValueY();
  const int subsets = chart.Subsets();

  if (plot.PointCount >= kRollAt) {
    const size_t n = subsets > 0 ? static_cast<size_t>(subsets) * kRollBy : 0;
    // The places the roll frees hold no sample yet: null, so nothing is drawn there.
    chart.PEvsetW(kAppendXDataII, std::vector<double>(n, 0.0));
    chart.PEvsetW(kAppendYData, std::vector<double>(n, null));
    plot.PointCount -= kRollBy;
    chart.SetManualMinX(OldestSampleTime(chart, plot.PointCount, chart.ManualMinX()));
  }

  // A bad %RH holds the whole sample back, and a bad temperature or dew point its own value: the
  // index still gets the tick's time and the null value, so no stale or zero point shows there.
  const bool rhBad = rh.Overload || rh.OutOfRange;
  const RealTimeSample* samples[3] = {&rh, &temperature, &dewPoint};
  for (int s = 0; s < 3; ++s) {
    const bool bad = rhBad || samples[s]->Overload || samples[s]->OutOfRange;
    const float y = bad ? static_cast<float>(null) : samples[s]->Value;
    if (!chart.SetXDataII(s, plot.PointCount, time) || !chart.SetYData(s, plot.PointCount, y)) break;
  }
  const int written = plot.PointCount++;

  if (time >= chart.ManualMaxX()) chart.SetManualMaxX(chart.ManualMaxX() + plot.XSpan);
  // Only the new point is drawn onto the chart: a sample costs the same however many the chart
  // holds. After a roll, or whatever else moved the points, the chart is made again in full.
  chart.DrawAddedPoint(written);
}

void TfrmGraph::PESGraph1ZoomIn() { host_.SetUndoZoomEnabled(true); }

void TfrmGraph::PESGraph1CustomizeDlg() {
  PESGraph1->State().setXAxisScaleControl(sgAuto);
  if (PESGraph1->GetDialogResult() == 0) return;
  StoreTemplate(*PESGraph1);
  RedrawChart(*PESGraph1);
}

void TfrmGraph::closeEvent(QCloseEvent* event) {
  event->accept();
  if (windowTitle() == QLatin1String(kRealTimeGraphCaption) && records_.OpenWindows.RealTimeGraph == this)
    records_.OpenWindows.RealTimeGraph = nullptr;
}
