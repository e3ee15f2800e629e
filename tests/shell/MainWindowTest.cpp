// The main window as the user meets it: its controls at creation, the create step, the first
// show's own steps, the close step and File > Exit, and the Help commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest/QTest>
#include <csignal>
#include <memory>
#include <optional>

#include "AwkwardFiles.h"
#include "ChartSetup.h"
#include "DateTime.h"
#include "Errors.h"
#include "FakeComPort.h"
#include "LocaleFormats.h"
#include "ModalDialogs.h"
#include "RecordedBoxes.h"
#include "RecordedUrls.h"
#include "SharedRecords.h"
#include "ShowMessage.h"
#include "StatusBar.h"
#include "TerminationSignals.h"
#include "TestApp.h"
#include "TestHome.h"
#include "UAbout.h"
#include "UMain.h"
#include "UPanel.h"
#include "VirtualClock.h"

namespace {

class MainWindow : public testing::Test {
 protected:
  void TearDown() override { RestoreSystemLocale(); }

  TfrmMain& Make() {
    main_ = std::make_unique<TfrmMain>(records_, clock_, std::make_unique<FakeComPort>(clock_, devices_));
    main_->TerminateApplication = [this] { ++terminations_; };
    return *main_;
  }
  QString SettingsPath() const { return main_->SettingsFile(); }
  void OpenPort(TfrmMain& w) {
    devices_.Add("ttyA");
    w.Comm2.SetDeviceName(QStringLiteral("/dev/ttyA"));
    w.Comm2.SetActive(true);
  }

  // The application comes first: the shared records hold pictures.
  struct AppFirst {
    AppFirst() { TestApp(); }
  } app_;
  TestHome home_;
  RecordedBoxes boxes_;
  VirtualClock clock_;
  FakeDevices devices_{clock_};
  TSharedRecords records_;
  std::unique_ptr<TfrmMain> main_;
  int terminations_ = 0;
};

TEST_F(MainWindow, CommandsStartWithTheirCaptionsAndStates) {
  TfrmMain& w = Make();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Main Menu"));

  struct Item {
    QAction* action;
    const char* caption;
    bool enabled;
    bool visible;
  };
  const Item items[] = {
      {w.Open1, "&Open", true, true},
      {w.Save1, "&Save", true, true},
      {w.Print1, "&Print", true, true},
      {w.PrinterSetup1, "&Printer Setup", true, true},
      {w.Exit1, "E&xit", true, true},
      {w.Run1, "Run", false, true},
      {w.Stop1, "Stop", false, true},
      {w.DataLogger1, "&Data Logger", true, true},
      {w.ControlPanel1, "&Control Panel", true, true},
      {w.RealTimeGraph1, "Real Time &Graph", true, true},
      {w.RealTimeList1, "Real Time List", true, true},
      {w.Range1, "Range", true, true},
      {w.GraphCustomization1, "Graph Customization", true, true},
      {w.Contents1, "&Contents", true, true},
      {w.About1, "&About", true, true},
      {w.Setup1, "Setup", false, false},  // Qt counts a hidden action as disabled
  };
  for (const Item& item : items) {
    SCOPED_TRACE(item.caption);
    EXPECT_EQ(item.action->text(), QString::fromUtf8(item.caption));
    EXPECT_EQ(item.action->isEnabled(), item.enabled);
    EXPECT_EQ(item.action->isVisible(), item.visible);
    EXPECT_FALSE(item.action->isChecked());
    EXPECT_TRUE(item.action->shortcut().isEmpty());
  }
  for (QAction* separator : {w.N1, w.N2, w.N4}) EXPECT_TRUE(separator->isSeparator());

  // The menu bar in order, Data Logger and the hidden Setup being commands of their own.
  QStringList bar;
  for (QAction* action : w.menuBar()->actions()) bar << action->text();
  EXPECT_EQ(bar, (QStringList{"&File", "&Real Time", "&Data Logger", "&View", "&Option", "&Help", "Setup"}));
  QStringList file;
  for (QAction* action : w.File1->actions()) file << action->objectName();
  EXPECT_EQ(file, (QStringList{"Open1", "Save1", "N1", "Print1", "PrinterSetup1", "N2", "Exit1"}));

  struct Button {
    QAbstractButton* button;
    const char* hint;
    bool enabled;
    bool flat;
  };
  const Button buttons[] = {
      {w.SpeedButton1, "Open File", true, true},
      {w.SpeedButton2, "Save to file", true, true},
      {w.btnPrint, "Print", true, true},
      {w.btnDataLogger, "Data Logger", true, true},
      {w.btnRun, "Start Graphing Real Time Data", false, true},
      {w.btnPause, "Stop Graphing Real Time Data", false, true},
      {w.btnClear, "clear and reset graph", true, false},
      {w.btnToGraph, "Output Data to Graph", true, false},
      {w.UndoZoom, "Clear Graph", false, false},
  };
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.hint);
    EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
    EXPECT_EQ(b.button->isEnabled(), b.enabled);
    if (auto* tool = qobject_cast<QToolButton*>(b.button)) {
      EXPECT_EQ(tool->autoRaise(), b.flat);
      EXPECT_FALSE(tool->icon().isNull());
    }
  }
  EXPECT_EQ(w.UndoZoom->text(), QStringLiteral("Undo Zoom"));
  EXPECT_EQ(w.StaticText1->text(), QStringLiteral("Sampling Rate"));
  EXPECT_EQ(w.Label2->text(), QStringLiteral("MM"));
  EXPECT_EQ(w.Label3->text(), QStringLiteral("SS"));
  EXPECT_EQ(w.Panel1->height(), 29);
  EXPECT_TRUE(w.DewPointPanel().Panel2->isHidden());

  for (QComboBox* box : {w.cmbMinute, w.cmbSecond}) {
    ASSERT_EQ(box->count(), 61);
    EXPECT_EQ(box->itemText(0), QStringLiteral("00"));
    EXPECT_EQ(box->itemText(60), QStringLiteral("60"));
  }
  // A first start without a settings file samples every two seconds.
  EXPECT_EQ(w.cmbMinute->currentText(), QStringLiteral("00"));
  EXPECT_EQ(w.cmbSecond->currentText(), QStringLiteral("02"));

  ASSERT_EQ(w.StatusBar1->PanelCount(), 2);
  EXPECT_EQ(w.StatusBar1->PanelWidth(0), 100);
  EXPECT_EQ(w.StatusBar1->PanelWidth(1), 50);
  EXPECT_TRUE(w.StatusBar1->PanelText(0).isEmpty());
  EXPECT_TRUE(w.StatusBar1->PanelText(1).isEmpty());

  EXPECT_EQ(w.ThTimer1->interval(), 700);
  EXPECT_FALSE(w.ThTimer1->isActive());
  EXPECT_EQ(w.flashTimer->interval(), 500);
  EXPECT_TRUE(w.flashTimer->isActive());
  EXPECT_FALSE(w.Comm2.Active());
  EXPECT_TRUE(w.Comm2.HasOnRxChar());

  EXPECT_EQ(w.MdiClient->frameShape(), QFrame::NoFrame);
  EXPECT_EQ(w.MdiClient->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(w.MdiClient->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(w.SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(w.SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite));
}

TEST_F(MainWindow, CreateStepReadsSettingsListsPortsAndDerivesTheDateOrder) {
  WriteBytes(home_.ProgramFolder() + QStringLiteral("/") +
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QStringLiteral(".INI"),
             "[Link]\r\nConnected Port=1\r\n[RealTime]\r\nSampling Rate=3700\r\n");
  qputenv("KV527_PORTS", "ttyA:ttyB");
  SetLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
  TfrmMain& w = Make();
  qputenv("KV527_PORTS", "");

  EXPECT_EQ(records_.MeterLink.PortIndex, 1);
  EXPECT_EQ(records_.AppSettings.SamplingRate, 3700);
  EXPECT_EQ(w.cmbMinute->currentIndex(), -1);
  EXPECT_EQ(w.cmbSecond->currentText(), QStringLiteral("40"));

  ASSERT_EQ(w.ComboBoxDeviceName->count(), 2);
  EXPECT_EQ(w.ComboBoxDeviceName->currentText(), QStringLiteral("ttyA"));
  EXPECT_EQ(w.Comm2.DeviceName(), QStringLiteral("/dev/ttyA"));
  EXPECT_FALSE(w.Comm2.Active());

  EXPECT_EQ(records_.AppSettings.LocaleDateSeparator, QStringLiteral("."));
  EXPECT_EQ(records_.AppSettings.LocaleDateOrder, 1);
}

// The date order comes from the short date format the program writes its dates with.
TEST_F(MainWindow, CreateStepTakesTheDateOrderFromTheProgramsShortDateFormat) {
  struct Case {
    QLocale locale;
    const char* separator;
    int order;
  };
  const Case cases[] = {
      {QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan), "/", 4},  // yyyy/M/d
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "/", 1},                              // dd/MM/yyyy
      {QLocale::c(), "/", 2},  // Qt's own picture has no separator; the program writes MM/dd/yyyy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    SetLocaleForTesting(c.locale);
    Make();
    EXPECT_EQ(records_.AppSettings.LocaleDateSeparator, QString::fromLatin1(c.separator));
    EXPECT_EQ(records_.AppSettings.LocaleDateOrder, c.order);
    EXPECT_TRUE(FormatShortDate(45366.0).contains(QString::fromLatin1(c.separator)));
    main_.reset();
  }
}

TEST_F(MainWindow, FirstShowSetsUpTheDataFolder) {
  struct Case {
    const char* name;
    std::function<void(const TestHome&)> prepare;
    std::function<QString(const TestHome&)> dataFolder;
    std::function<QString(const TestHome&)> dialogFolder;
  };
  const Case cases[] = {
      {"OwnFolderCreated", [](const TestHome& h) { QDir().mkpath(h.Documents()); },
       [](const TestHome& h) { return h.Documents() + QStringLiteral("/KV527/"); },
       [](const TestHome& h) { return h.Documents() + QStringLiteral("/KV527"); }},
      {"OwnFolderCannotBeMade",
       [](const TestHome& h) {
         QDir().mkpath(h.Documents());
         WriteBytes(h.Documents() + QStringLiteral("/KV527"), "a file in the way");
       },
       [](const TestHome& h) { return h.Documents() + QStringLiteral("/"); },
       [](const TestHome& h) { return h.Documents(); }},
      {"NoDocumentsFolder", [](const TestHome&) {}, [](const TestHome&) { return QString(); },
       [](const TestHome& h) { return h.ProgramFolder(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestHome& home = home_;
    QDir(home.Documents()).removeRecursively();
    c.prepare(home);
    records_.AppSettings.DataFolder = QStringLiteral("stale");
    TfrmMain& w = Make();
    w.FormShow();
    EXPECT_EQ(records_.AppSettings.DataFolder, c.dataFolder(home));
    EXPECT_EQ(w.OpenDialog1->directory().absolutePath(), c.dialogFolder(home));
    if (!records_.AppSettings.DataFolder.isEmpty()) {
      EXPECT_TRUE(QFileInfo(records_.AppSettings.DataFolder).isDir());
    }
    main_.reset();
  }
}

TEST_F(MainWindow, FirstShowWithoutPortsClosesTheSplashOnceAndKeepsWatching) {
  frmAbout = new TfrmAbout(nullptr, records_.OpenWindows);
  QPointer<TfrmAbout> splash = frmAbout;
  splash->BitBtn1->hide();
  splash->show();
  QStringList linesWhenClosed;
  struct CloseWatch : QObject {
    QStringList* lines;
    QLabel* label;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Close) *lines << label->text();
      return false;
    }
  } watch;
  watch.lines = &linesWhenClosed;
  watch.label = splash->Label4;
  splash->installEventFilter(&watch);

  TfrmMain& w = Make();
  EXPECT_TRUE(w.SplashOpen());
  w.show();  // the first show runs FormShow; no port is listed, so no meter answers
  EXPECT_FALSE(w.SplashOpen());
  // Without a meter the watchdog runs on, the receive handler stays detached and Run stays off.
  EXPECT_TRUE(w.ThTimer1->isActive());
  EXPECT_FALSE(w.Comm2.HasOnRxChar());
  EXPECT_FALSE(w.btnRun->isEnabled());
  EXPECT_FALSE(w.btnPause->isEnabled());
  ASSERT_TRUE(records_.OpenWindows.Panel);
  EXPECT_FALSE(records_.OpenWindows.Panel->lblnolink->isHidden());
  w.CloseSplash();
  w.SetSplashText(QStringLiteral("late"));
  EXPECT_EQ(linesWhenClosed, QStringList{QStringLiteral("Initialing COM Port ....")});
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
  EXPECT_EQ(records_.OpenWindows.About, nullptr);
}

// At start-up a damaged chart template is reported while the splash is still up. The splash
// stays on top of the program's windows; the box does too, and comes after it, so it stands above
// the splash with its OK button. So does a simple message, over the About window.
TEST_F(MainWindow, MessageBoxesStandAboveTheSplash) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(TemplateFile()).absolutePath()));
  WriteBytes(TemplateFile(), "not a graph file");
  frmAbout = new TfrmAbout(nullptr, records_.OpenWindows);
  QPointer<TfrmAbout> splash = frmAbout;
  splash->BitBtn1->hide();
  splash->show();
  ASSERT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // Real boxes this time, offscreen.
  const ErrorBoxHandler errorRecorder = SetErrorBoxHandler({});
  const ShowMessageHandler messageRecorder = SetShowMessageHandler({});
  QStringList shown;
  const auto answerOver = [&shown](QPointer<TfrmAbout>& window) {
    return [&shown, &window](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(window && window->isVisible());
      EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << box->text().toStdString();
      EXPECT_EQ(QApplication::activeModalWidget(), box);
      shown << box->text();
      box->button(QMessageBox::Ok)->click();
    };
  };
  WhenModalOpens(answerOver(splash));
  TfrmMain& w = Make();
  w.show();
  QPointer<TfrmAbout> about = new TfrmAbout(&w, records_.OpenWindows);
  about->show();
  WhenModalOpens(answerOver(about));
  ShowMessage(QStringLiteral("No thermometer is connected !"));
  SetShowMessageHandler(messageRecorder);
  SetErrorBoxHandler(errorRecorder);
  EXPECT_EQ(shown, QStringList({QStringLiteral("Stream read error"),
                                QStringLiteral("No thermometer is connected !")}));
  delete about.data();
  delete splash.data();
}

TEST_F(MainWindow, ClosingWritesTheDefaultSettingsFileAndShutsDown) {
  TfrmMain& w = Make();
  w.show();
  w.ThTimer1->start();
  OpenPort(w);
  records_.LcdImages.MainDigits[3] = QPixmap(24, 45);

  EXPECT_TRUE(w.close());
  EXPECT_EQ(
      ReadBytes(SettingsPath()),
      QByteArray("[Link]\r\nModel=527\r\nConnected Port=0\r\nAuto Search=1\r\n"
                 "[RealTime]\r\nSampling Rate=2\r\n"
                 "[Graph Option]\r\nMax. Scale=50\r\nMin. Scale=-10\r\nMain Unit=C\r\n"
                 "[Hint]\r\nShow Hint=1\r\n[MainTitle]\r\nMain Title=\r\n[SubTitle]\r\nSub Title=\r\n"));
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.ThTimer1->isActive());
  EXPECT_FALSE(w.Comm2.Active());
  EXPECT_TRUE(records_.LcdImages.MainDigits[3].isNull());
  EXPECT_FALSE(w.ClientSubclassed());
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(boxes_.Errors.isEmpty());
}

// A settings file that cannot be written, be it that it cannot be created or that the disk is
// full, stops the close at the close box: the user is told, the old file stays, and the window
// stays open until a later close succeeds.
TEST_F(MainWindow, UnwritableSettingsFileKeepsTheWindowOpenUntilALaterClose) {
  const QByteArray old("[RealTime]\r\nSampling Rate=30\r\n");
  enum class Cause { FolderInItsPlace, ReadOnlyFile, FullDisk };
  for (const Cause cause : {Cause::FolderInItsPlace, Cause::ReadOnlyFile, Cause::FullDisk}) {
    SCOPED_TRACE(static_cast<int>(cause));
    terminations_ = 0;
    boxes_.Errors.clear();
    TfrmMain& w = Make();
    w.show();
    w.ThTimer1->start();
    OpenPort(w);
    QFile::remove(SettingsPath());
    if (cause == Cause::FolderInItsPlace) {
      ASSERT_TRUE(QDir().mkdir(SettingsPath()));
    } else {
      WriteBytes(SettingsPath(), old);
      if (cause == Cause::ReadOnlyFile) {
        ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::ReadGroup));
      }
    }

    {
      // Room for the old file, not for the new one: the write fails on the way, as on a full disk.
      std::optional<FileSizeLimit> fullDisk;
      if (cause == Cause::FullDisk) fullDisk.emplace(old.size() + 8);
      EXPECT_FALSE(w.close());
    }
    EXPECT_EQ(boxes_.Errors, QStringList{QStringLiteral("Unable to write to ") + SettingsPath()});
    if (cause != Cause::FolderInItsPlace) {
      EXPECT_EQ(ReadBytes(SettingsPath()), old);
    }
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.ThTimer1->isActive());
    EXPECT_TRUE(w.Comm2.Active());
    EXPECT_FALSE(w.ClientSubclassed());
    EXPECT_EQ(terminations_, 0);

    if (cause == Cause::FolderInItsPlace) {
      ASSERT_TRUE(QDir().rmdir(SettingsPath()));
    } else if (cause == Cause::ReadOnlyFile) {
      ASSERT_TRUE(QFile::setPermissions(SettingsPath(), QFile::ReadOwner | QFile::WriteOwner));
    }
    EXPECT_TRUE(w.close());
    const QByteArray written = ReadBytes(SettingsPath());
    EXPECT_TRUE(written.contains("Sampling Rate=2\r\n") && written.contains("Max. Scale=50\r\n"))
        << written.data();
    EXPECT_FALSE(w.Comm2.Active());
    EXPECT_EQ(terminations_, 1);
    main_.reset();
  }
}

TEST_F(MainWindow, CloseWaitsForABusyTimerAtMostTheBoundedTime) {
  struct Case {
    const char* name;
    VirtualClock::Ms clearAfter;    // 0: the flag stays set
    VirtualClock::Ms setBackAfter;  // 0: the clock keeps its time; else it goes back an hour then
    VirtualClock::Ms minimum;
    VirtualClock::Ms maximum;
  };
  // 0.00003 day is 2592 ms; each read of the virtual clock moves it on by a millisecond.
  const Case cases[] = {{"StaysSet", 0, 0, 2592, 2600},
                        {"ClearedByAMessage", 1000, 0, 1000, 1010},
                        {"ClockSetBackMeanwhile", 0, 500, 2592, 2600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmMain& w = Make();
    OpenPort(w);
    records_.MeterLink.TimerBusy = true;
    if (c.clearAfter) clock_.After(c.clearAfter, [this] { records_.MeterLink.TimerBusy = false; });
    if (c.setBackAfter) clock_.After(c.setBackAfter, [this] { clock_.ShiftWallClock(-1.0 / 24); });
    const VirtualClock::Ms start = clock_.Elapsed();
    w.FormClose(TfrmMain::CloseCause::CloseBox);
    const VirtualClock::Ms waited = clock_.Elapsed() - start;
    EXPECT_GE(waited, c.minimum);
    EXPECT_LE(waited, c.maximum);
    EXPECT_FALSE(w.Comm2.Active());
    records_.MeterLink.TimerBusy = false;
    main_.reset();
  }
}

// A termination signal closes as the close box does; on a full disk it keeps the old settings
// file and still ends, without a box that nobody would be there to answer.
TEST_F(MainWindow, TerminationSignalClosesLikeTheCloseBox) {
  const QByteArray old("[RealTime]\r\nSampling Rate=30\r\n");
  for (const bool fullDisk : {false, true}) {
    SCOPED_TRACE(fullDisk ? "full disk" : "room enough");
    terminations_ = 0;
    TfrmMain& w = Make();
    w.show();
    OpenPort(w);
    WriteBytes(SettingsPath(), old);
    {
      std::optional<FileSizeLimit> limit;
      if (fullDisk) limit.emplace(old.size() + 8);
      const auto closeOnSignals = CloseOnTerminationSignals(w);
      std::raise(SIGTERM);
      EXPECT_TRUE(QTest::qWaitFor([this] { return terminations_ > 0; }, 10000));
    }
    EXPECT_EQ(terminations_, 1);
    const QByteArray written = ReadBytes(SettingsPath());
    EXPECT_EQ(written == old, fullDisk);
    EXPECT_TRUE(written.contains(fullDisk ? "Sampling Rate=30\r\n" : "Sampling Rate=2\r\n"));
    EXPECT_FALSE(w.Comm2.Active());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(boxes_.Errors.isEmpty());
    main_.reset();
  }
}

// The start-up port search keeps processing messages, so a termination signal can close the
// window before the message loop has started; the program must end there and then.
TEST_F(MainWindow, TerminationDuringTheStartUpSearchEndsTheProgramWithoutALoop) {
  devices_.Add("ttyA");  // listed and opens, but never answers: the search waits on it
  qputenv("KV527_PORTS", "ttyA");
  TfrmMain& w = Make();
  qputenv("KV527_PORTS", "");
  const auto closeOnSignals = CloseOnTerminationSignals(w);
  clock_.After(50, [] {
    std::raise(SIGTERM);
    QCoreApplication::processEvents();
  });
  // Only a loop that should never have started meets this.
  bool loopRan = false;
  QTimer stuck;
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [&loopRan] {
    loopRan = true;
    QCoreApplication::quit();
  });
  stuck.start(5000);

  RunMainWindow(w);
  EXPECT_FALSE(loopRan);
  EXPECT_TRUE(w.Terminated());
  EXPECT_EQ(terminations_, 1);
  EXPECT_TRUE(QFileInfo(SettingsPath()).isFile());
}

TEST_F(MainWindow, ExitEndsAtOnceWithoutWritingSettings) {
  TfrmMain& w = Make();
  w.show();
  w.Exit1->trigger();
  EXPECT_EQ(terminations_, 1);
  EXPECT_FALSE(QFile::exists(SettingsPath()));
  EXPECT_TRUE(w.ClientSubclassed());
  main_.reset();  // the program ends by destroying the window, without its close step
  EXPECT_FALSE(QFile::exists(SettingsPath()));
}

TEST_F(MainWindow, AboutOpensAFreshModalWindowEachTime) {
  TfrmMain& w = Make();
  std::vector<QPointer<TfrmAbout>> seen;
  for (int i = 0; i < 2; ++i) {
    WhenModalOpens([&seen, this](QWidget* modal) {
      auto* about = qobject_cast<TfrmAbout*>(modal);
      ASSERT_NE(about, nullptr);
      EXPECT_EQ(records_.OpenWindows.About, about);
      EXPECT_TRUE(about->BitBtn1->isVisible());
      EXPECT_TRUE(about->Label4->text().isEmpty());
      seen.push_back(about);
      about->BitBtn1->click();
    });
    w.About1->trigger();
    EXPECT_EQ(records_.OpenWindows.About, nullptr);
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isNull());
  EXPECT_TRUE(seen[1].isNull());
}

TEST_F(MainWindow, ContentsOpensTheHelpPageBesideTheProgramOrSaysWhereItIs) {
  TfrmMain& w = Make();
  const QString page = home_.ProgramFolder() + QStringLiteral("/KV527Help.htm");
  {
    RecordedUrls recorder;
    w.Contents1->trigger();  // no page yet: nothing happens, and nothing of the program's own is shown
    EXPECT_TRUE(recorder.urls.isEmpty());
    WriteBytes(page, "<html></html>");
    w.Contents1->trigger();
    EXPECT_TRUE(boxes_.Errors.isEmpty());
    EXPECT_TRUE(boxes_.Messages.isEmpty());
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(recorder.urls[0].toLocalFile(), page);
  }
  // With nothing to show the page (offscreen, the desktop opens nothing), the user learns where it is.
  w.Contents1->trigger();
  EXPECT_EQ(boxes_.Messages,
            QStringList{QStringLiteral("The help page could not be opened: no program to show "
                                       "it was found.\nIt is the file %1; open it with a "
                                       "web browser.")
                            .arg(page)});
  EXPECT_TRUE(boxes_.Errors.isEmpty());
}
}  // namespace
