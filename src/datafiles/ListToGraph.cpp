/*
 * Builds a graph window from the active list window. The list's first and last times set the X
 * span, each data row gives one point in each of three series, and the values read set the Y
 * range. The copy runs row by row under a progress window that can cancel it, and it processes
 * messages at each row. For that reason the list, its grid, the graph and the progress window are
 * all held in guarded pointers and checked before use.
 */
#include "ListToGraph.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include "ActiveChild.h"
#include "ChartSetup.h"
#include "ListGraphing.h"
#include "PESGraph.h"
#include "ShowMessage.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UPrintProgress.h"

namespace {
constexpr int kUnitColumn = 6;
// The grid columns of the three series: %RH, temperature, dew point.
constexpr int kValueColumns[3] = {3, 4, 5};
}  // namespace

ListToGraph::ListToGraph(TSharedRecords& records, Clock& clock, QMdiArea& mdiArea, GraphHost& graphHost,
                         QWidget* owner)
    : records_(records), clock_(clock), mdiArea_(mdiArea), graphHost_(graphHost), owner_(owner) {}

TfrmGraph* ListToGraph::btnToGraphClick() {
  const ActiveChild active = ActiveChildWindow(mdiArea_);
  if (active.Kind != ChildKind::List) return nullptr;
  auto* list = static_cast<TfrmList*>(active.Window);
  // The real-time list is not one to convert.
  if (list->windowTitle() == QLatin1String("Tabular")) return nullptr;

  // Messages run at every row, and with them the user may close either window: both are watched.
  QPointer<TfrmList> source(list);
  QPointer<TStringGrid> grid(list->Grid1);
  // Rows 1 to RowCount-1 hold the data, so n counts them.
  const int n = grid->RowCount() - 1;
  const ListCellText cell = [&grid](int col, int row) { return grid->Cell(col, row); };
  const ListTimes times = ReadListTimes(cell, n, [](const QString& message) { ShowMessage(message); });
  // The error message may let the list close; in that case no graph is made.
  if (!source) return nullptr;
  const QString unit = grid->Cell(kUnitColumn, 1);

  QPointer<TfrmGraph> graph = new TfrmGraph(records_, graphHost_);
  graph->setWindowTitle(source->windowTitle());
  graph->ShowInMdiArea(mdiArea_);
  PESGraph& chart = *graph->PESGraph1;
  const TAppSettings& settings = records_.AppSettings;
  ConfigureChart(settings, chart, 3, n, times.Start, times.End, static_cast<float>(settings.MinScale),
                 static_cast<float>(settings.MaxScale));
  auto& state = chart.State();
  state.setAllowPopup(0);
  state.setAllowSubsetsPage(0);
  state.setCursorPromptTracking(1);
  state.at<int32_t>(KV527_ATTR(MouseCursorControl)) = 1;

  frmPrintProgress = new TfrmPrintProgress(owner_);
  QPointer<TfrmPrintProgress> progress = frmPrintProgress;
  progress->setWindowTitle(QStringLiteral("Graphing Progress"));
  progress->Label1->setText(QStringLiteral("graphing....."));
  progress->ProgressBar1->setRange(0, n);
  progress->ProgressBar1->setValue(0);
  progress->show();
  // Cancel sets the modal result to mrCancel, which the loop reads at each row.
  progress->SetModalResult(mrNone);

  const float null = static_cast<float>(chart.NullDataValueY());
  YExtremes extremes;
  for (int i = 1; i <= n; ++i) {
    if (!progress) break;
    progress->ProgressBar1->setValue(i);
    if (progress->ModalResult() == mrCancel) break;
    clock_.ProcessMessages();
    // A window closed meanwhile ends the conversion at this row.
    if (!source || !grid || !graph) break;
    // Row i becomes point i-1.
    const TDateTime t = times.PointTime(i - 1);
    for (int s = 0; s < 3; ++s) {
      chart.SetXDataII(s, i - 1, t);
      const ListValue value = ReadListValue(grid->Cell(kValueColumns[s], i));
      // Skip cells leave the point as ConfigureChart set it and add nothing to the Y range.
      if (value.What == ListValue::Null) {
        chart.SetYData(s, i - 1, null);
      } else if (value.What == ListValue::Number) {
        chart.SetYData(s, i - 1, value.Value);
        extremes.Add(value.Value);
      }
    }
  }
  delete progress.data();
  // Deleting a null progress pointer does nothing. A graph window closed during the loop ends the
  // conversion here with null.
  if (!graph) return nullptr;

  graph->Frame()->showNormal();
  graph->show();
  // With no number read, the range stays at -30 to 100.
  chart.SetManualMaxY(extremes.RangeMax());
  chart.SetManualMinY(extremes.RangeMin());
  chart.SetYAxisLabel(unit);
  RedrawChart(chart);
  return graph;
}
