// The meter set-up window against the simulated meter over a pseudo-terminal with the real serial
// port: the read command and execute-all, each with its take-over of the port, and the link
// streaming again afterwards.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include "MainWindowWithMeter.h"
#include "MemoryImage.h"
#include "SetupFrames.h"
#include "StringGrid.h"
#include "USetup.h"

namespace {

using SetupWithMeterTest = MainWindowWithMeter;

// What the window shows of the memory the meter holds, with the divisor of the command.
QString FreeMemoryOf(const kv527sim::Bytes& memory, int divisor) {
  return QString::number(FreeMemory(static_cast<int>(kv527sim::LastAddress(memory)), divisor));
}

TEST_F(SetupWithMeterTest, ReadThenExecuteAllOverTheRealPortAndTheLinkComesBack) {
  kv527sim::SimConfig config;
  config.framePeriodMs = 250;
  config.meter.memory = kv527sim::DemoMemoryImage(7, kv527sim::LocalNow());
  kv527sim::SimulatedMeter& meter = StartMeter(config);
  TfrmMain& main = StartProgram({PathOf(meter)});
  ASSERT_TRUE(Records.MeterLink.Connected);
  ASSERT_TRUE(RunUntil([&] { return AllAcknowledged(meter, 2); }));

  main.Setup1->trigger();
  ASSERT_TRUE(frmSetup);
  TfrmSetup& w = *frmSetup;

  // Read: version, the meter's clock, the information block, then the memory test.
  const kv527sim::Bytes memory = meter.Memory();
  w.Button4->click();
  EXPECT_EQ(w.lblVer->text(), "2.00");
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d\\D?\\d\\d\\D?\\d\\d  \\d\\d:\\d\\d:\\d\\d$"))
                  .match(w.lblMeterTime->text())
                  .hasMatch())
      << w.lblMeterTime->text().toStdString();
  EXPECT_EQ(w.lblDataSets->text(), QString::number(kv527sim::SetCount(memory)));
  EXPECT_EQ(w.lblInt->text(), HexByte(memory[14]) + ":" + HexByte(memory[15]) + "(mm:ss)");
  EXPECT_EQ(w.lblMemoryAvailable->text(), FreeMemoryOf(memory, 4));
  EXPECT_EQ(w.lblMemTest->text(), "OK");
  EXPECT_EQ(w.Grid1->RowCount(), 9);
  EXPECT_EQ(w.Grid1->Cell(5, 7), "EF");
  for (uint8_t cell = 0x8F; cell <= 0xEF; cell += 0x10) EXPECT_EQ(meter.Cell(cell), 150);
  EXPECT_TRUE(Boxes.Messages.isEmpty());
  EXPECT_TRUE(Boxes.Errors.isEmpty());

  // The link streams again on the main port.
  EXPECT_TRUE(main.Comm2.Active());
  EXPECT_FALSE(w.Comm2.Active());
  EXPECT_TRUE(main.ThTimer1->isActive());
  const int acknowledged = meter.Status().acks;
  ASSERT_TRUE(RunUntil([&] { return meter.Status().acks >= acknowledged + 3; }));

  // Execute-all with an interval of 5 s: the cells, the clock, the interval, the erase, the read.
  w.edtInt1->setText(QStringLiteral("00"));
  w.edtInt2->setText(QStringLiteral("05"));
  const int boots = meter.Status().commands["boot"];
  w.Button5->click();
  EXPECT_TRUE(Boxes.Messages.isEmpty()) << Boxes.Messages.join(QStringLiteral(" | ")).toStdString();
  EXPECT_FALSE(frmInfo);
  EXPECT_EQ(meter.RecordingInterval(), (std::array<uint8_t, 2>{0x00, 0x05}));
  const kv527sim::Bytes erased = meter.Memory();
  EXPECT_EQ(kv527sim::SetCount(erased), 0);
  EXPECT_EQ(w.lblDataSets->text(), "0");
  EXPECT_EQ(w.lblInt->text(), "00:05(mm:ss)");
  EXPECT_EQ(w.lblMemoryAvailable->text(), FreeMemoryOf(erased, 2));
  EXPECT_EQ(w.lblMemTest->text(), "OK");
  const kv527sim::SimStatus s = meter.Status();
  EXPECT_EQ(s.commands.at("boot"), boots + 1);
  EXPECT_EQ(s.commands.at("clock"), 1);
  EXPECT_EQ(s.commands.at("erase"), 1);

  EXPECT_TRUE(main.Comm2.Active());
  EXPECT_TRUE(main.ThTimer1->isActive());
  const int acknowledgedAfter = meter.Status().acks;
  ASSERT_TRUE(RunUntil([&] { return meter.Status().acks >= acknowledgedAfter + 3; }));
  EXPECT_TRUE(Boxes.Errors.isEmpty());
  EXPECT_EQ(PortErrors, 0);
}

}  // namespace
