// The main window while the memory download runs, on a fake meter and virtual time: the commands
// that could disturb it are disabled and refuse to run, all come back afterwards, and a
// termination signal ends the download, or closes its read-error box, before the program closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <csignal>
#include <optional>
#include <ostream>

#include "FakeLoggingMeter.h"
#include "LoggerCommands.h"
#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "TerminationSignals.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UPanel.h"
#include "USetup.h"

namespace {

// A memory of 32 blocks without data sets.
Bytes EmptyMemory() {
  Bytes memory(256, 0x00);
  memory[12] = 0x07;
  memory[13] = 0xFF;
  return memory;
}

// The meter's answers to the identification and the version request.
void AnswersAsTheMeter(FakeDevice& meter) {
  meter.OnCommand('K').Reply(20, Text("527\r"));
  Bytes version(11, 0x30);
  version[10] = 200;
  meter.OnCommand('V').Reply(30, version);
}

class MainWindowDownload : public MainWindowOnFakePorts {
 protected:
  void SetUp() override {
    AnswersAsTheMeter(meter_);
    Start("M", true);
    main->TerminateApplication = [this] { ++terminations_; };
    ASSERT_TRUE(records.MeterLink.Connected);
  }
  int Sent(char letter) const {
    int n = 0;
    for (const Bytes& w : meter_.Writes()) n += w == CommandBytes(static_cast<uint8_t>(letter));
    return n;
  }
  std::vector<QObject*> Commands() const {
    return {main->DataLogger1,   main->btnDataLogger,      main->Open1, main->SpeedButton1,
            main->ControlPanel1, main->ComboBoxDeviceName, main->Exit1};
  }
  static bool Enabled(QObject* command) {
    if (auto* action = qobject_cast<QAction*>(command)) return action->isEnabled();
    return static_cast<QWidget*>(command)->isEnabled();
  }

  FakeDevice& meter_ = devices.Add("M");
  FakeLoggingMeter memory_{meter_, EmptyMemory()};
  int terminations_ = 0;
};

TEST_F(MainWindowDownload, CommandsThatCouldDisturbItAreDisabledAndRefused) {
  // View > Control Panel would ask the meter for its version if it made the panel anew.
  records.OpenWindows.Panel->Frame()->close();
  const int versionsBefore = Sent('V');
  std::vector<bool> enabledDuring;
  clock.After(1500, [&] {
    for (QObject* command : Commands()) enabledDuring.push_back(Enabled(command));
    main->Exit1->trigger();
    main->close();
    main->ControlPanel1Click();
    main->ComboBoxDeviceNameChange();
    main->DataLogger1Click();
    main->Setup1Click();
  });
  main->DataLogger1->trigger();

  EXPECT_EQ(enabledDuring, std::vector<bool>(Commands().size(), false));
  EXPECT_EQ(Sent('c'), 1);
  EXPECT_EQ(Sent('y'), 32);
  EXPECT_EQ(Sent('V'), versionsBefore);
  EXPECT_EQ(records.OpenWindows.Panel, nullptr);
  EXPECT_EQ(frmSetup, nullptr);
  EXPECT_EQ(terminations_, 0);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(meter_.OpenCount(), 1);
  for (QObject* command : Commands()) EXPECT_TRUE(Enabled(command)) << command->objectName().toStdString();
  EXPECT_TRUE(main->Comm2.HasOnRxChar());
}

TEST_F(MainWindowDownload, TerminationSignalEndsItThenClosesTheProgram) {
  const auto closeOnSignals = CloseOnTerminationSignals(*main);
  clock.After(1500, [] {
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
  });
  main->DataLogger1->trigger();
  EXPECT_LT(Sent('y'), 32);
  EXPECT_EQ(terminations_, 0) << "the port is given back first";
  EXPECT_TRUE(main->Comm2.HasOnRxChar());
  QCoreApplication::processEvents();
  EXPECT_EQ(terminations_, 1);
  EXPECT_FALSE(main->Comm2.Active());
}

// The read-error box comes up with the port given back; a termination signal closes the real box,
// and the program then closes as its close box would close it.
TEST_F(MainWindowDownload, TerminationSignalClosesTheReadErrorBoxAndTheProgram) {
  memory_.BadOnce = {{2, 3}};
  ASSERT_FALSE(QFile::exists(main->SettingsFile()));
  const auto closeOnSignals = CloseOnTerminationSignals(*main);
  // A real box this time, offscreen.
  const ShowMessageHandler recorder = SetShowMessageHandler({});
  QString shown;
  bool givenBack = false, closedBySignal = false;
  WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) return;
    shown = box->text();
    givenBack = main->ThTimer1->isActive() && main->Comm2.HasOnRxChar() && !records.MeterLink.PortTakenOver;
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
    closedBySignal = !box->isVisible();
  });
  main->DataLogger1->trigger();
  SetShowMessageHandler(recorder);

  EXPECT_EQ(shown, QString::fromUtf8(kReadErrorText));
  EXPECT_TRUE(givenBack);
  EXPECT_TRUE(closedBySignal);
  EXPECT_EQ(terminations_, 0) << "the close waits for the download's end";
  QCoreApplication::processEvents();
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(QFile::exists(main->SettingsFile()));
  EXPECT_FALSE(main->Comm2.Active());
}

// Data Logger brings the data-logger window to the front, where the real-time graph stood in
// front of it; its close box, clicked while the download runs, closes nothing and moves no window.
TEST_F(MainWindowDownload, ItShowsTheDataLoggerWindowInFrontAndItsCloseBoxMovesNoWindow) {
  main->DataLogger1->trigger();
  // The link stays up: the next download follows before the watchdog would look for frames.
  main->ThTimer1->stop();
  QMdiArea& area = *main->MdiClient;
  auto* logger = qobject_cast<QMdiSubWindow*>(records.OpenWindows.DataLogger->Frame());
  auto* graph = qobject_cast<QMdiSubWindow*>(records.OpenWindows.RealTimeGraph->Frame());
  ASSERT_TRUE(logger && graph);
  ASSERT_TRUE(logger->isMaximized());
  area.setActiveSubWindow(graph);
  QList<QMdiSubWindow*> expected = area.subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(expected.last(), graph);
  expected.removeAll(logger);
  expected.append(logger);

  QList<QMdiSubWindow*> during;
  bool stillOpen = false;
  clock.After(1500, [&] {
    logger->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    stillOpen = records.OpenWindows.DataLogger != nullptr && logger->isVisible();
    during = area.subWindowList(QMdiArea::StackingOrder);
  });
  main->DataLogger1->trigger();

  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(during, expected);
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder), expected);
  EXPECT_EQ(area.currentSubWindow(), logger);
  EXPECT_TRUE(logger->isMaximized());
  EXPECT_EQ(Sent('y'), 64) << "both downloads ran to their end";
  EXPECT_TRUE(boxes.Messages.isEmpty()) << qPrintable(boxes.Messages.join("; "));
}

// How a download fails: blocks that keep failing their checksum, or no answer to the memory
// request at all.
struct DownloadFailure {
  const char* name;
  bool answers;
};

void PrintTo(const DownloadFailure& f, std::ostream* out) { *out << f.name; }

class FailedDownload : public MainWindowOnFakePorts, public testing::WithParamInterface<DownloadFailure> {
 protected:
  void SetUp() override {
    AnswersAsTheMeter(meter_);
    if (GetParam().answers) memory_.emplace(meter_, EmptyMemory()).BadOnce = {{1, 1000}};
    Start("M", true);
    ASSERT_TRUE(records.MeterLink.Connected);
  }
  FakeDevice& meter_ = devices.Add("M");
  std::optional<FakeLoggingMeter> memory_;
};

// A download that fails leaves the windows as a good one does: the data-logger window maximized
// in front and active, the others in their places behind it. Not even when the focus was in the
// port box (as after a port chosen there), which is disabled while the download runs, nor once
// the real read-error box has been answered.
TEST_P(FailedDownload, LeavesTheDataLoggerWindowInFrontAndActive) {
  main->DataLogger1->trigger();
  QMdiArea& area = *main->MdiClient;
  auto* logger = qobject_cast<QMdiSubWindow*>(records.OpenWindows.DataLogger->Frame());
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(logger->isMaximized());
  const QList<QMdiSubWindow*> before = area.subWindowList(QMdiArea::StackingOrder);
  ASSERT_EQ(before.last(), logger);
  ASSERT_EQ(area.currentSubWindow(), logger);
  QApplication::setActiveWindow(main.get());
  main->ComboBoxDeviceName->setFocus();
  ASSERT_TRUE(main->ComboBoxDeviceName->hasFocus());

  const ShowMessageHandler recorder = SetShowMessageHandler({});
  QString shown;
  WhenModalOpens([&shown](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  main->DataLogger1->trigger();
  SetShowMessageHandler(recorder);
  QApplication::processEvents();

  EXPECT_EQ(shown, QString::fromUtf8(kReadErrorText));
  EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder), before);
  EXPECT_EQ(area.currentSubWindow(), logger) << qPrintable(
      area.currentSubWindow() ? area.currentSubWindow()->widget()->metaObject()->className() : "none");
  EXPECT_TRUE(logger->isMaximized());
  EXPECT_FALSE(records.DataSetTable.HasData);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedDownload,
                         testing::Values(DownloadFailure{"ChecksumErrors", true},
                                         DownloadFailure{"NoAnswer", false}),
                         [](const testing::TestParamInfo<DownloadFailure>& info) { return info.param.name; });

}  // namespace
