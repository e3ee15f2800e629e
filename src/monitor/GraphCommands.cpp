#include "GraphCommands.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <cmath>
#include <limits>

#include "ActiveChild.h"
#include "ChartSetup.h"
#include "DateTime.h"
#include "Errors.h"
#include "MdiChild.h"
#include "NumberFormat.h"
#include "PESGraph.h"
#include "USetupScale.h"

namespace {
// A chart value as a whole number: truncated toward zero, held to what an int can take (a value
// that is no number counts as 0).
int TruncToInt(double v) {
  if (!std::isfinite(v))
    return std::isnan(v) ? 0 : (v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min());
  const double t = std::trunc(v);
  if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(t);
}

QString WholeNumberText(double v) {
  if (!std::isfinite(v)) return QStringLiteral("0");
  const double t = std::trunc(v);
  if (std::fabs(t) < 9e18) return QString::number(static_cast<long long>(t));
  return QString::number(t, 'f', 0);
}
}  // namespace

GraphCommands::GraphCommands(TSharedRecords& records, Clock& clock, QMdiArea& mdiArea, GraphHost& host,
                             QWidget* owner)
    : records_(records), clock_(clock), mdiArea_(mdiArea), host_(host), owner_(owner) {}

// ---- Real-time graph ---------------------------------------------------------------------------------

TfrmGraph* GraphCommands::CreateRealTimeGraph() {
  // Made in the area it goes into, so that its fonts are found once, as they are there.
  auto* graph = new TfrmGraph(records_, host_, &mdiArea_);
  records_.OpenWindows.RealTimeGraph = graph;
  graph->setWindowTitle(QString::fromLatin1(kRealTimeGraphCaption));
  host_.SetRealTimeGraphChecked(true);
  graph->AddToMdiArea(mdiArea_, MdiPlace::At(TfrmGraph::kDesignedPlace));
  // The window shows with its chart set up, so that the chart is built once; a set-up that fails
  // (a template that cannot be stored) still leaves it shown.
  struct ShowWhenSetUp {
    TfrmGraph& graph;
    ~ShowWhenSetUp() { graph.ShowInArea(); }
  } showWhenSetUp{*graph};
  TAppSettings& settings = records_.AppSettings;
  records_.RealTimePlot.XSpan = 100.0 * settings.SamplingRate / 86400.0;
  const TDateTime now = clock_.Now();
  ConfigureChart(settings, *graph->PESGraph1, 3, 5000, now, now + records_.RealTimePlot.XSpan,
                 static_cast<float>(settings.MinScale), static_cast<float>(settings.MaxScale));
  return graph;
}

void GraphCommands::CreateRealTimeGraphAtStartUp(int left) {
  // A template that cannot be written is reported here and the start-up goes on: the port search
  // and the watchdog must not depend on the program's folder being writable.
  Guarded([this] { CreateRealTimeGraph(); });
  if (TfrmGraph* graph = records_.OpenWindows.RealTimeGraph) graph->Frame()->setGeometry(left, 0, 700, 400);
}

void GraphCommands::RealTimeGraph1Click() {
  if (TfrmGraph* graph = records_.OpenWindows.RealTimeGraph) {
    graph->Restore();
    // The command is there to show the window: also when it stands covered by others.
    BringToFront(*graph->Frame());
    return;
  }
  CreateRealTimeGraph();
}

void GraphCommands::ClearRealTimeGraph() {
  records_.RealTimePlot.PointCount = 0;
  TfrmGraph* graph = records_.OpenWindows.RealTimeGraph;
  if (!graph) return;
  PESGraph& chart = *graph->PESGraph1;
  for (int s = 0; s < records_.MeterLink.ChannelCount; ++s) chart.SetYData(s, -1, 0);
  const TDateTime now = clock_.Now();
  chart.SetManualMinX(now);
  chart.SetManualMaxX(now + records_.RealTimePlot.XSpan);
  RedrawChart(chart);
}

void GraphCommands::RelabelRealTimeGraph(const QString& unit) {
  TfrmGraph* graph = records_.OpenWindows.RealTimeGraph;
  if (!graph) return;
  graph->PESGraph1->SetYAxisLabel(unit);
  RedrawChart(*graph->PESGraph1);
}

void GraphCommands::RestoreRealTimeGraph() {
  if (TfrmGraph* graph = records_.OpenWindows.RealTimeGraph) graph->Restore();
}

void GraphCommands::FocusRealTimeGraph() {
  TfrmGraph* graph = records_.OpenWindows.RealTimeGraph;
  if (!graph) return;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(graph->Frame())) mdiArea_.setActiveSubWindow(sub);
  graph->PESGraph1->setFocus();
}

QSize GraphCommands::RealTimeGraphSize() const {
  TfrmGraph* graph = records_.OpenWindows.RealTimeGraph;
  return graph ? graph->Frame()->frameGeometry().size() : QSize(700, 400);
}

// ---- Commands on the active chart -----------------------------------------------------------------------

PESGraph* GraphCommands::ActiveChart() const {
  const ActiveChild child = ActiveChildWindow(mdiArea_);
  if (child.Kind != ChildKind::DataLogger && child.Kind != ChildKind::Graph) return nullptr;
  return child.Window->findChild<PESGraph*>(QStringLiteral("PESGraph1"));
}

void GraphCommands::Range1Click() {
  QPointer<PESGraph> chart = ActiveChart();
  if (!chart) return;
  // Freed when the command ends, unless its owner went first and took it along.
  frmSetupScale = new TfrmSetupScale(owner_);
  struct FreeDialog {
    ~FreeDialog() { delete frmSetupScale.data(); }
  } freeDialog;
  TfrmSetupScale* dialog = frmSetupScale;
  dialog->edtMaxScale->setText(WholeNumberText(chart->ManualMaxY()));
  dialog->edtMinScale->setText(WholeNumberText(chart->ManualMinY()));
  if (dialog->ShowModal() != mrOk || !chart || !frmSetupScale) return;
  const double max = StrToFloat(dialog->edtMaxScale->text());
  chart->SetManualMaxY(max);
  const double min = StrToFloat(dialog->edtMinScale->text());
  chart->SetManualMinY(min);
  records_.AppSettings.MaxScale = TruncToInt(max);
  records_.AppSettings.MinScale = TruncToInt(min);
  chart->PEactions(sgReinitAndReset);
}

void GraphCommands::GraphCustomization1Click() {
  QPointer<PESGraph> chart = ActiveChart();
  if (!chart) return;
  chart->PEactions(sgCustomize);
  // The dialog is modal, yet its window can still be closed under it by the program.
  if (chart) RedrawChart(*chart);
}

void GraphCommands::UndoZoomClick() {
  if (PESGraph* chart = ActiveChart()) {
    chart->PEactions(sgUndoZoom);
    chart->PEnarg1 = 0;
    chart->PEnarg2 = 0;
    chart->PEactions(sgResetImage);
  }
  host_.SetUndoZoomEnabled(false);
}
