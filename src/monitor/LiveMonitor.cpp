#include "LiveMonitor.h"

#include <QComboBox>
#include <QMdiArea>
#include <algorithm>

#include "DateTime.h"
#include "MdiChild.h"
#include "MeterIdentification.h"
#include "NumberFormat.h"
#include "UGraph.h"
#include "UList.h"
#include "UPanel.h"

LiveMonitor::LiveMonitor(const MonitorServices& services, QMdiArea& mdiArea)
    : services_(services),
      records_(services.Records),
      mdiArea_(mdiArea),
      model_(services.Records, services.Graph) {}

// ---- Live panel ----------------------------------------------------------------------------------

void LiveMonitor::ShowOnPanel(const TPanelView& view) {
  if (TfrmPanel* panel = records_.OpenWindows.Panel) panel->Apply(view);
}

void LiveMonitor::DisplayFrame(const std::array<uint8_t, 11>& frame) {
  ShowOnPanel(model_.DisplayFrame(frame.data(), 10));
}

void LiveMonitor::flashTimerTimer() { ShowOnPanel(model_.flashTimerTimer()); }

bool LiveMonitor::PanelOpen() const { return records_.OpenWindows.Panel != nullptr; }

void LiveMonitor::SetNoLinkLabelVisible(bool visible) {
  if (TfrmPanel* panel = records_.OpenWindows.Panel) panel->lblnolink->setVisible(visible);
}

void LiveMonitor::CreatePanel() {
  auto* panel = new TfrmPanel(services_, mdiArea_.window());
  records_.OpenWindows.Panel = panel;
  panel->ShowInMdiArea(mdiArea_);
  // A new panel shows only its design pictures until the model draws; a steady reading would
  // leave it blank and without its indicators, so the next frame is drawn in full.
  model_.ForgetPreviousFrame();
}

void LiveMonitor::BlankDisplays() {
  TfrmPanel* panel = records_.OpenWindows.Panel;
  if (!panel) return;
  panel->DrawMain({kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank});
  panel->DrawSub({kLcdBlank, kLcdBlank, kLcdBlank, kLcdBlank});
}

void LiveMonitor::ControlPanel1Click() {
  if (TfrmPanel* panel = records_.OpenWindows.Panel) {
    panel->Restore();
    // The command is there to show the window: also when it stands covered by others.
    BringToFront(*panel->Frame());
    return;
  }
  CreatePanel();
  services_.Host.SetControlPanelChecked(true);
  // Made-up reply: not the model number, so the identification falls back to the configured model
  // and asks for the protocol version again. Its result is of no use here.
  IdentifyMeter(services_.Link, records_.AppSettings, QByteArrayLiteral("733"));
}

int LiveMonitor::PanelWidth() const {
  TfrmPanel* panel = records_.OpenWindows.Panel;
  return panel ? panel->Frame()->frameGeometry().width() : 0;
}

// ---- Real-time list ------------------------------------------------------------------------------

namespace {
QString ListValue(const TLiveChannel& channel) {
  if (channel.OutOfRange || channel.Overload) return QStringLiteral("OL");
  return FloatToStrF(channel.Value, ffFixed, 7, 1);
}
}  // namespace

bool LiveMonitor::RealTimeGraphOpen() const { return records_.OpenWindows.RealTimeGraph != nullptr; }

void LiveMonitor::AddRealTimePoint(TDateTime time, const RealTimeSample& rh,
                                   const RealTimeSample& temperature, const RealTimeSample& dewPoint) {
  if (TfrmGraph* graph = records_.OpenWindows.RealTimeGraph)
    graph->AddRealTimePoint(time, rh, temperature, dewPoint);
}

bool LiveMonitor::RealTimeListOpen() const { return records_.OpenWindows.RealTimeList != nullptr; }

TfrmList* LiveMonitor::ShowNewRealTimeList() {
  // Made in the area it goes into, so that its fonts are found once, as they are there.
  auto* list = new TfrmList(records_.OpenWindows, &mdiArea_);
  records_.OpenWindows.RealTimeList = list;
  list->ShowInMdiArea(mdiArea_);
  return list;
}

void LiveMonitor::CreateRealTimeList(int graphWidth, int graphHeight) {
  ShowNewRealTimeList()->Frame()->setGeometry(PanelWidth(), graphHeight, graphWidth, graphHeight - 20);
}

void LiveMonitor::RealTimeList1Click() {
  if (TfrmList* list = records_.OpenWindows.RealTimeList) {
    list->Restore();
    BringToFront(*list->Frame());
    return;
  }
  ShowNewRealTimeList();
}

void LiveMonitor::AddRealTimeListRow(TDateTime time) {
  TfrmList* list = records_.OpenWindows.RealTimeList;
  if (!list) return;
  TStringGrid& grid = *list->Grid1;
  if (!grid.Cell(0, 1).isEmpty()) grid.SetRowCount(grid.RowCount() + 1);
  // Keep the newest rows on view; a window too small to show a single row is left where it is.
  const int visible = grid.VisibleRowCount();
  if (visible > 0 && grid.RowCount() - grid.FixedRows() > visible) grid.SetTopRow(grid.RowCount() - visible);

  const int r = grid.RowCount() - 1;
  const TLiveReading& live = records_.LiveReading;
  grid.SetCell(0, r, QString::number(r));
  grid.SetCell(1, r, FormatShortDate(time));
  grid.SetCell(2, r, FormatHHNNSS(time));
  grid.SetCell(3, r, ListValue(live.RH));
  grid.SetCell(4, r, ListValue(live.Temperature));
  grid.SetCell(5, r, ListValue(live.DewPoint));
  grid.SetCell(6, r, records_.AppSettings.MainUnit);
}

void LiveMonitor::ClearRealTimeList() {
  TfrmList* list = records_.OpenWindows.RealTimeList;
  if (!list) return;
  TStringGrid& grid = *list->Grid1;
  grid.SetRowCount(2);
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, 1, QString());
}

// ---- Graphing ------------------------------------------------------------------------------------

void LiveMonitor::ShowRunControls(bool running) {
  services_.Window.SetRunEnabled(!running);
  services_.Window.SetPauseEnabled(running);
}

void LiveMonitor::btnRunClick() {
  records_.RealTimePlot.Running = true;
  ShowRunControls(true);
}

void LiveMonitor::btnPauseClick() {
  records_.RealTimePlot.Running = false;
  ShowRunControls(false);
  services_.Graph.RestoreRealTimeGraph();
}

void LiveMonitor::cmbMinuteChange(QComboBox& cmbMinute, QComboBox& cmbSecond) {
  // An empty selection counts as "00": the rate must stay a positive number of seconds.
  const int minutes = std::max(0, cmbMinute.currentIndex());
  int seconds = std::max(0, cmbSecond.currentIndex());
  if (minutes == 0 && seconds == 0) {
    seconds = 1;
    cmbSecond.setCurrentIndex(1);
  }
  records_.AppSettings.SamplingRate = minutes * 60 + seconds;
}
