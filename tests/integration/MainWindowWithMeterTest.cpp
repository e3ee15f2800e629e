// The program's main window with simulated meters: start-up finds the meter and streams, the panel
// shows the reading and takes keys, Run fills the real-time list, the link is lost and regained,
// a port change from the combo box, protocol 100, and a meter that hangs up.
#include <QAction>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "MainWindowWithMeter.h"
#include "NumberFormat.h"
#include "PanelModel.h"
#include "StringGrid.h"
#include "UList.h"

namespace {

constexpr int B = kLcdBlank;
const std::array<int, 5> kSteadyRH{B, B, 4, 5, 6};

// The names of the first `count` commands the meter heard.
std::vector<std::string> FirstCommands(const kv527sim::SimulatedMeter& meter, size_t count) {
  std::vector<std::string> names;
  for (const kv527sim::WireRecord& r : meter.Received()) {
    if (names.size() == count) break;
    names.push_back(r.what);
  }
  return names;
}

// Rows of samples in the real-time list (its row 1 is there, empty, before the first sample).
int SampleRows(const TStringGrid& grid) { return grid.Cell(0, 1).isEmpty() ? 0 : grid.RowCount() - 1; }

using MainWindowTest = MainWindowWithMeter;

TEST_F(MainWindowTest, StartUpFindsTheMeterPastMissingAndSilentPortsAndAcknowledgesEveryFrame) {
  kv527sim::SimConfig silentConfig;
  kv527sim::SimulatedMeter& silent = StartMeter(silentConfig);
  silent.SetMuted(true);
  kv527sim::SimulatedMeter& meter = StartSteadyMeter();
  TfrmMain& main = StartProgram({"/dev/kv527-no-such-port", PathOf(silent), PathOf(meter)});

  ASSERT_TRUE(Records.MeterLink.Connected);
  EXPECT_EQ(Records.MeterLink.PortIndex, 2);  // the missing port still counts
  ASSERT_EQ(main.ComboBoxDeviceName->count(), 2);
  EXPECT_EQ(main.ComboBoxDeviceName->itemText(0), PathOf(silent));
  EXPECT_EQ(main.ComboBoxDeviceName->currentText(), PathOf(meter));
  EXPECT_EQ(StatusText(0), PathOf(meter));
  EXPECT_EQ(StatusText(1), "On Connection");
  EXPECT_TRUE(main.btnRun->isEnabled());
  EXPECT_TRUE(main.Run1->isEnabled());
  EXPECT_FALSE(main.btnPause->isEnabled());
  EXPECT_FALSE(main.Stop1->isEnabled());
  EXPECT_TRUE(main.ThTimer1->isActive());
  EXPECT_TRUE(main.Comm2.HasOnRxChar());
  ASSERT_TRUE(Panel());
  EXPECT_FALSE(NoLinkLabelShown());
  EXPECT_EQ(Panel()->Frame()->pos(), QPoint(0, 0));
  ASSERT_TRUE(Records.OpenWindows.RealTimeList);
  EXPECT_EQ(Records.OpenWindows.RealTimeList->Frame()->geometry(),
            QRect(Panel()->Frame()->frameGeometry().width(), 400, 700, 380));
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, B, B, B}));

  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 4) && MainShown() == kSteadyRH; }, 10000));
  EXPECT_EQ(FirstCommands(meter, 4), (std::vector<std::string>{"K", "V", "a", "X"}));
  EXPECT_EQ(silent.Status().commands["a"], 0);
  EXPECT_DOUBLE_EQ(Records.LiveReading.Temperature.Value, 23.4);
  EXPECT_TRUE(Boxes.Errors.isEmpty());
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

TEST_F(MainWindowTest, PanelShowsTheMetersReadingAndFollowsHoldPressedOnIt) {
  kv527sim::SimulatedMeter& meter = StartSteadyMeter();
  StartProgram({PathOf(meter)});
  ASSERT_TRUE(Records.MeterLink.Connected);
  ASSERT_TRUE(RunUntil([&] { return MainShown() == kSteadyRH; }, 8000));
  EXPECT_FALSE(Panel()->imgAutoOff->isHidden());

  // The meter now wanders; HOLD pressed on the panel reaches it and comes back in its status.
  meter.SetScript({});
  QTest::mouseClick(Panel()->btnHOLD, Qt::LeftButton);
  EXPECT_TRUE(Records.LiveReading.Status.Hold);
  ASSERT_TRUE(
      RunUntil([&] { return meter.Status().commands["H"] == 1 && !Panel()->imgHOLD->isHidden(); }, 8000));
  const auto frozen = MainShown();
  const double heldAt = Records.LiveReading.RH.Value;
  ASSERT_TRUE(RunUntil([&] { return Records.LiveReading.RH.Value != heldAt; }, 8000));
  EXPECT_EQ(MainShown(), frozen);

  QTest::mouseClick(Panel()->btnHOLD, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Panel()->imgHOLD->isHidden(); }, 8000));
  ASSERT_TRUE(RunUntil([&] { return MainShown() != frozen; }, 8000));
  EXPECT_TRUE(Records.MeterLink.Connected);
  EXPECT_TRUE(RunUntil([&] { return KeptFramesAcknowledged(meter); }, 5000));
  EXPECT_TRUE(Boxes.Messages.isEmpty());
  EXPECT_TRUE(Boxes.Errors.isEmpty());
}

TEST_F(MainWindowTest, WithRunPressedTheListGetsOneRowPerSamplingPeriodAndPausedNone) {
  kv527sim::SimulatedMeter& meter = StartSteadyMeter();
  Records.AppSettings.SamplingRate = 2;
  TfrmMain& main = StartProgram({PathOf(meter)});
  ASSERT_TRUE(Records.MeterLink.Connected);
  // As once the real-time graph holds a point: from then on the rate alone decides.
  Records.RealTimePlot.PointCount = 1;
  const TStringGrid& grid = *Records.OpenWindows.RealTimeList->Grid1;
  std::vector<int> rowTicks;  // the watchdog tick that brought each row
  QObject::connect(main.ThTimer1, &QTimer::timeout, [&] {
    while (static_cast<int>(rowTicks.size()) < SampleRows(grid)) rowTicks.push_back(Ticks);
  });

  QTest::mouseClick(main.btnRun, Qt::LeftButton);
  EXPECT_TRUE(Records.RealTimePlot.Running);
  EXPECT_TRUE(main.btnPause->isEnabled());
  EXPECT_FALSE(main.Run1->isEnabled());
  ASSERT_TRUE(RunUntil([&] { return rowTicks.size() >= 3; }, 15000));
  EXPECT_EQ(rowTicks[1] - rowTicks[0], 2);
  EXPECT_EQ(rowTicks[2] - rowTicks[1], 2);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(grid.Cell(0, r), QString::number(r));
    EXPECT_EQ(grid.Cell(3, r), FloatToStrF(45.6, ffFixed, 7, 1));
    EXPECT_EQ(grid.Cell(6, r), "C");
  }

  main.Stop1->trigger();
  EXPECT_FALSE(Records.RealTimePlot.Running);
  EXPECT_TRUE(main.btnRun->isEnabled());
  const int rows = SampleRows(grid);
  const int ticks = Ticks;
  ASSERT_TRUE(RunUntil([&] { return Ticks >= ticks + 3; }, 8000));
  EXPECT_EQ(SampleRows(grid), rows);
  EXPECT_TRUE(Boxes.Errors.isEmpty());
}

TEST_F(MainWindowTest, LinkLostWhenTheMeterFallsSilentAndBackWhenItTalksAgainWhileGraphingRuns) {
  kv527sim::SimulatedMeter& meter = StartSteadyMeter();
  TfrmMain& main = StartProgram({PathOf(meter)});
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 2); }, 6000));
  main.btnRun->click();
  const TStringGrid& grid = *Records.OpenWindows.RealTimeList->Grid1;

  meter.SetMuted(true);
  ASSERT_TRUE(RunUntil([&] { return !Records.MeterLink.Connected; }, 10000));
  EXPECT_EQ(StatusText(1), "No Connection");
  EXPECT_TRUE(NoLinkLabelShown());
  EXPECT_TRUE(main.btnRun->isEnabled());
  EXPECT_FALSE(main.btnPause->isEnabled());
  EXPECT_TRUE(Records.RealTimePlot.Running);
  // The next tick asks for the meter with the receive handler off.
  ASSERT_TRUE(RunUntil([&] { return !main.Comm2.HasOnRxChar(); }, 3000));

  const int rowsWhileDown = SampleRows(grid);
  meter.SetMuted(false);
  ASSERT_TRUE(RunUntil([&] { return Records.MeterLink.Connected; }, 5000));
  EXPECT_EQ(StatusText(1), "ON Connection");
  EXPECT_FALSE(NoLinkLabelShown());
  EXPECT_FALSE(main.btnRun->isEnabled());
  EXPECT_TRUE(main.btnPause->isEnabled());
  EXPECT_TRUE(main.Comm2.HasOnRxChar());
  // Sampling goes on by itself.
  ASSERT_TRUE(RunUntil([&] { return SampleRows(grid) > rowsWhileDown; }, 6000));
  EXPECT_TRUE(Boxes.Errors.isEmpty());
  EXPECT_TRUE(Boxes.Messages.isEmpty());
}

TEST_F(MainWindowTest, PortChosenInTheComboBoxMovesTheLinkToTheOtherMeter) {
  kv527sim::SimulatedMeter& first = StartSteadyMeter();
  kv527sim::SimulatedMeter& second = StartSteadyMeter();
  TfrmMain& main = StartProgram({PathOf(first), PathOf(second)});
  ASSERT_EQ(Records.MeterLink.PortIndex, 0);
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(first, 1); }, 5000));

  // The user's choice: the next entry, chosen with the keyboard.
  main.ComboBoxDeviceName->setFocus();
  QTest::keyClick(main.ComboBoxDeviceName, Qt::Key_Down);
  EXPECT_EQ(main.Comm2.DeviceName(), PathOf(second));
  EXPECT_EQ(Records.MeterLink.PortIndex, 1);

  // Nothing streams on the new port until the watchdog has given up on the old link and
  // identified the meter there.
  const int acksBefore = second.Status().acks;
  ASSERT_TRUE(
      RunUntil([&] { return second.Status().acks >= acksBefore + 2 && Records.MeterLink.Connected; }, 15000));
  EXPECT_GE(second.Status().commands["K"], 1);
  EXPECT_FALSE(first.Status().programOpen);
  EXPECT_TRUE(Boxes.Errors.isEmpty());
}

TEST_F(MainWindowTest, Protocol100MeterStreamsTenByteFramesToThePanel) {
  kv527sim::SimulatedMeter& meter = StartSteadyMeter(100);
  StartProgram({PathOf(meter)});
  ASSERT_TRUE(Records.MeterLink.Connected);
  EXPECT_EQ(Records.MeterLink.ProtocolVersion, 100);
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 3) && MainShown() == kSteadyRH; }, 8000));
}

TEST_F(MainWindowTest, MeterHangingUpEndsInNoConnectionWithoutAnErrorStorm) {
  kv527sim::SimulatedMeter& meter = StartSteadyMeter();
  TfrmMain& main = StartProgram({PathOf(meter)});
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 2); }, 6000));

  meter.HangUp();
  ASSERT_TRUE(RunUntil([&] { return StatusText(1) == "No Connection"; }, 10000));
  EXPECT_FALSE(main.Comm2.Active());
  EXPECT_TRUE(NoLinkLabelShown());
  const int errorsAtLoss = PortErrors;
  EXPECT_LE(errorsAtLoss, 1);
  const int ticks = Ticks;
  ASSERT_TRUE(RunUntil([&] { return Ticks >= ticks + 3; }, 8000));  // ticks go on, quietly
  EXPECT_EQ(PortErrors, errorsAtLoss);
  EXPECT_EQ(StatusText(1), "No Connection");
  EXPECT_TRUE(Boxes.Errors.isEmpty());
  EXPECT_TRUE(Boxes.Messages.isEmpty());
  EXPECT_FALSE(Records.MeterLink.TimerBusy);
  EXPECT_FALSE(Records.MeterLink.RxBusy);
}

}  // namespace
