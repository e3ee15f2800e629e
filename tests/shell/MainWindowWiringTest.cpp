// The main window's wiring on fake ports and virtual time: the first show's link and live steps in
// their order, the controls that reach the live side, and a panel key pressed while the receive
// handler re-establishes the link.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "Errors.h"
#include "FakeComPort.h"
#include "LiveFrames.h"
#include "MainWindowOnFakePorts.h"
#include "ScopedEnv.h"
#include "SharedRecords.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "TestApp.h"
#include "UList.h"
#include "UMain.h"
#include "UPanel.h"
#include "VirtualClock.h"

namespace {

// A live frame of 45.6 %RH, 23.4 °C, td 11.2.
const Bytes kSteadyFrame = LiveFrameBytes(0x40, 0x00, 456, 234, 112);

class MainWindowWiring : public MainWindowOnFakePorts {
 protected:
  // A device that answers like the meter: its model to 'K', an 11-byte version reply to 'V'.
  FakeDevice& Meter(const char* name) {
    FakeDevice& d = devices.Add(name);
    d.OnCommand('K').Reply(20, Text("527\r"));
    Bytes version(11, 0x30);
    version[10] = 200;
    d.OnCommand('V').Reply(30, version);
    return d;
  }

  // Receive events run whenever messages are processed, as the real port's do.
  TfrmMain& Start(const char* ports) { return MainWindowOnFakePorts::Start(ports, true); }

  TfrmPanel* Panel() const { return records.OpenWindows.Panel; }
};

TEST_F(MainWindowWiring, FirstShowSearchesEachPortOnceThenStreamsWithTheHandlerAttached) {
  devices.Add("A").SetOpens(false);
  FakeDevice& silent = devices.Add("B");
  FakeDevice& meter = Meter("C");
  bool attachedAtStreamStart = false;
  meter.OnCommand('a').Do([&](FakeDevice&) { attachedAtStreamStart = main->Comm2.HasOnRxChar(); });

  TfrmMain& w = Start("A:B:C");

  // The search's own selections in the combo box are not the user's: no port is opened twice.
  EXPECT_EQ(silent.OpenCount(), 1);
  EXPECT_EQ(meter.OpenCount(), 1);
  EXPECT_EQ(CommandLetters(silent), "K");
  EXPECT_EQ(CommandLetters(meter), "KVa");
  EXPECT_TRUE(attachedAtStreamStart);
  EXPECT_EQ(records.MeterLink.PortIndex, 2);
  EXPECT_EQ(w.ComboBoxDeviceName->count(), 2);
  EXPECT_EQ(w.ComboBoxDeviceName->currentText(), "C");
  EXPECT_EQ(w.StatusBar1->PanelText(0), "/dev/C");
  EXPECT_EQ(w.StatusBar1->PanelText(1), "On Connection");
  EXPECT_TRUE(w.btnRun->isEnabled());
  EXPECT_TRUE(w.Run1->isEnabled());
  EXPECT_FALSE(w.btnPause->isEnabled());
  EXPECT_TRUE(Panel()->lblnolink->isHidden());
  ASSERT_TRUE(records.OpenWindows.RealTimeList);

  // A live frame reaches the panel through the window's receive handler, acknowledged.
  meter.DeliverAfter(10, kSteadyFrame);
  const size_t writes = meter.Writes().size();
  ASSERT_TRUE(clock.RunUntil([&] { return records.LiveReading.RH.Value == 45.6; }, 1000));
  EXPECT_EQ(CommandLetters(meter, writes), "X");

  // The user's choice in the combo box moves the port.
  w.ComboBoxDeviceName->setFocus();
  QTest::keyClick(w.ComboBoxDeviceName, Qt::Key_Up);
  EXPECT_EQ(w.Comm2.DeviceName(), "/dev/B");
  EXPECT_TRUE(w.Comm2.Active());
  EXPECT_EQ(records.MeterLink.PortIndex, 0);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(MainWindowWiring, NoMeterShowsTheNoLinkLabelAndTheWatchdogRuns) {
  devices.Add("A");
  TfrmMain& w = Start("A");
  EXPECT_FALSE(records.MeterLink.Connected);
  EXPECT_EQ(w.StatusBar1->PanelText(1), "Off Connection");
  EXPECT_FALSE(Panel()->lblnolink->isHidden());
  EXPECT_FALSE(w.btnRun->isEnabled());
  EXPECT_FALSE(w.btnPause->isEnabled());

  w.ThTimer1Timer();
  EXPECT_EQ(w.StatusBar1->PanelText(1), "No Connection");
  EXPECT_FALSE(Panel()->lblnolink->isHidden());
  EXPECT_EQ(CommandLetters(*devices.Find("/dev/A")), "KK");  // the search's and the watchdog's
}

TEST_F(MainWindowWiring, GraphingControlsOfToolbarAndMenuReachTheLiveSide) {
  Meter("A");
  TfrmMain& w = Start("A");

  struct Step {
    const char* name;
    std::function<void()> act;
    bool running;
  };
  const Step steps[] = {
      {"btnRun", [&] { QTest::mouseClick(w.btnRun, Qt::LeftButton); }, true},
      {"Stop1", [&] { w.Stop1->trigger(); }, false},
      {"Run1", [&] { w.Run1->trigger(); }, true},
      {"btnPause", [&] { QTest::mouseClick(w.btnPause, Qt::LeftButton); }, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.act();
    EXPECT_EQ(records.RealTimePlot.Running, s.running);
    EXPECT_EQ(w.btnRun->isEnabled(), !s.running);
    EXPECT_EQ(w.Run1->isEnabled(), !s.running);
    EXPECT_EQ(w.btnPause->isEnabled(), s.running);
    EXPECT_EQ(w.Stop1->isEnabled(), s.running);
  }

  // The sampling rate from the user's choice in either box; "00" and "00" is not a rate.
  ASSERT_EQ(w.cmbSecond->currentText(), "02");
  w.cmbSecond->setFocus();
  QTest::keyClick(w.cmbSecond, Qt::Key_Home);
  EXPECT_EQ(w.cmbSecond->currentText(), "01");
  EXPECT_EQ(records.AppSettings.SamplingRate, 1);
  w.cmbMinute->setFocus();
  QTest::keyClick(w.cmbMinute, Qt::Key_End);
  EXPECT_EQ(records.AppSettings.SamplingRate, 3601);

  // Clear: the list back to its header and one empty row, and the next tick samples at once.
  TStringGrid& grid = *records.OpenWindows.RealTimeList->Grid1;
  grid.SetRowCount(3);
  grid.SetCell(0, 1, QStringLiteral("1"));
  grid.SetCell(0, 2, QStringLiteral("2"));
  records.RealTimePlot.PointCount = 7;
  QTest::mouseClick(w.btnClear, Qt::LeftButton);
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_TRUE(grid.Cell(0, 1).isEmpty());
  EXPECT_EQ(records.RealTimePlot.PointCount, 0);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(MainWindowWiring, ViewMenuRestoresOrReopensThePanelAndTheList) {
  FakeDevice& meter = Meter("A");
  TfrmMain& w = Start("A");
  TfrmPanel* panel = Panel();

  // An open panel is only restored; the item's check is the handler's business alone.
  w.ControlPanel1->trigger();
  EXPECT_EQ(Panel(), panel);
  EXPECT_FALSE(w.ControlPanel1->isChecked());

  panel->btnCloseClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Panel(), nullptr);
  const size_t writes = meter.Writes().size();
  w.ControlPanel1->trigger();
  ASSERT_TRUE(Panel());
  EXPECT_TRUE(w.ControlPanel1->isChecked());
  EXPECT_EQ(CommandLetters(meter, writes), "V");  // the version asked again
  w.ControlPanel1->trigger();
  EXPECT_TRUE(w.ControlPanel1->isChecked());

  records.OpenWindows.RealTimeList->Frame()->close();
  ASSERT_EQ(records.OpenWindows.RealTimeList, nullptr);
  w.RealTimeList1->trigger();
  ASSERT_TRUE(records.OpenWindows.RealTimeList);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

// The receive handler's re-handshake pauses with window messages running. A key pressed then
// finds the link down and says so; the exchange goes on undisturbed: nothing of the key's on the
// wire, the handler and the watchdog given back once, by the re-handshake.
TEST_F(MainWindowWiring, PanelKeyPressedDuringTheReHandshakeTellsThereIsNoConnection) {
  FakeDevice& meter = Meter("A");
  TfrmMain& w = Start("A");
  ASSERT_TRUE(records.MeterLink.Connected);
  records.MeterLink.Connected = false;  // as after five ticks without a frame

  const size_t writes = meter.Writes().size();
  meter.DeliverAfter(10, kSteadyFrame);
  bool pressed = false;
  clock.After(500, [&] {
    QTest::mouseClick(Panel()->btnHOLD, Qt::LeftButton);
    pressed = true;
  });
  ASSERT_TRUE(clock.RunUntil(
      [&] { return pressed && records.MeterLink.Connected && !records.MeterLink.RxBusy; }, 5000));

  EXPECT_EQ(CommandLetters(meter, writes), "XKVaX");  // the frame that came is taken once the link is up
  EXPECT_EQ(boxes.Messages, QStringList{"No Connection"});
  EXPECT_FALSE(records.LiveReading.Status.Hold);
  EXPECT_FALSE(records.MeterLink.PanelKeyPressed);
  EXPECT_TRUE(w.Comm2.HasOnRxChar());
  EXPECT_TRUE(w.ThTimer1->isActive());
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

}  // namespace
