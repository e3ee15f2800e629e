#pragma once
// The main window's live side: the panel window and its model, the real-time list, the samples of
// the real-time graph, and the Run, Pause and sampling-rate commands. It is the link's LiveViews.
// The main window owns one LiveMonitor and forwards each of its handlers of that name here in one
// line.
#include <QString>
#include <array>
#include <cstdint>

#include "LinkInterfaces.h"
#include "MonitorServices.h"
#include "PanelModel.h"

class QComboBox;
class QMdiArea;

class LiveMonitor final : public LiveViews {
 public:
  LiveMonitor(const MonitorServices& services, QMdiArea& mdiArea);

  PanelModel& Model() { return model_; }

  // ---- Live panel ------------------------------------------------------------------------------
  // A frame from the receive handler (the link hands over an 11-byte area; bytes 0 to 9 count).
  void DisplayFrame(const std::array<uint8_t, 11>& frame) override;
  void flashTimerTimer();
  bool PanelOpen() const override;
  // The panel's "No Connection" label; nothing happens while the panel is closed.
  void SetNoLinkLabelVisible(bool visible) override;
  // The first show of the main window: the panel as an MDI child at the area's top left.
  void CreatePanel();
  // ... and, last, both displays blanked.
  void BlankDisplays();
  // View > Control Panel.
  void ControlPanel1Click();
  // The panel window's outer width, 0 while it is closed: the graph and the list sit right of it.
  int PanelWidth() const;

  // ---- Real-time graph's samples ---------------------------------------------------------------
  bool RealTimeGraphOpen() const override;
  void AddRealTimePoint(TDateTime time, const RealTimeSample& rh, const RealTimeSample& temperature,
                        const RealTimeSample& dewPoint) override;

  // ---- Real-time list --------------------------------------------------------------------------
  bool RealTimeListOpen() const override;
  // The first show of the main window: the list below the real-time graph's place.
  void CreateRealTimeList(int graphWidth, int graphHeight);
  // View > Real Time List.
  void RealTimeList1Click();
  // One sample of the watchdog, at the tick's time, from the live reading.
  void AddRealTimeListRow(TDateTime time) override;
  // Clear's part for the list: back to the header row and one empty row.
  void ClearRealTimeList();

  // ---- Graphing ----------------------------------------------------------------------------------
  void btnRunClick();
  void btnPauseClick();
  // OnChange of either sampling-rate box (the user's change only).
  void cmbMinuteChange(QComboBox& cmbMinute, QComboBox& cmbSecond);

 private:
  void ShowOnPanel(const TPanelView& view);
  TfrmList* ShowNewRealTimeList();
  void ShowRunControls(bool running);

  MonitorServices services_;
  TSharedRecords& records_;
  QMdiArea& mdiArea_;
  PanelModel model_;
};
