// The charts in the main window: the real-time graph of the first show, the watchdog's samples
// reaching it, Clear, Pause, View > Real Time Graph, Undo Zoom, Range and the hidden test panel.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "ChartSetup.h"
#include "FakeComPort.h"
#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "QtPrinters.h"
#include "ScopedEnv.h"
#include "SharedRecords.h"
#include "TestApp.h"
#include "UGraph.h"
#include "UList.h"
#include "UMain.h"
#include "UPanel.h"
#include "USetupScale.h"
#include "VirtualClock.h"

namespace {

class MainWindowCharts : public MainWindowOnFakePorts {
 protected:
  MainWindowCharts() { Start("", false); }

  TfrmGraph* Graph() const { return records.OpenWindows.RealTimeGraph; }
  PESGraph& Chart() const { return *Graph()->PESGraph1; }
  // A watchdog tick on which a live frame came, while graphing runs.
  void TickWithFrame() {
    records.MeterLink.Connected = true;
    records.MeterLink.FrameReceived = true;
    main->ThTimer1Timer();
  }
};

}  // namespace

TEST_F(MainWindowCharts, FirstShowPutsTheRealTimeGraphBesideThePanelWithTheListBelowAndFocusesIt) {
  ASSERT_NE(Graph(), nullptr);
  EXPECT_EQ(Graph()->windowTitle(), QStringLiteral("Real-Time Graph"));
  const int panelWidth = records.OpenWindows.Panel->Frame()->frameGeometry().width();
  EXPECT_EQ(Graph()->Frame()->geometry(), QRect(panelWidth, 0, 700, 400));
  TfrmList* list = records.OpenWindows.RealTimeList;
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Frame()->geometry(), QRect(panelWidth, 400, 700, 380));
  EXPECT_EQ(main->MdiClient->currentSubWindow(), Graph()->Frame());
  EXPECT_TRUE(main->RealTimeGraph1->isChecked());
  EXPECT_TRUE(QFile::exists(TemplateFile()));
  EXPECT_EQ(Chart().YAxisLabel(), records.AppSettings.MainUnit);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(MainWindowCharts, SamplesReachTheGraphAtOnceAfterStartAndAfterClear) {
  records.AppSettings.SamplingRate = 5;
  records.LiveReading.RH.Value = 45.6;
  records.LiveReading.Temperature.Value = 23.4;
  records.LiveReading.DewPoint.Value = 11.2;
  main->btnRun->setEnabled(true);
  main->btnRun->click();
  TickWithFrame();
  EXPECT_EQ(records.RealTimePlot.PointCount, 1);
  EXPECT_EQ(Chart().YData(0, 0), 45.6f);
  EXPECT_EQ(Chart().YData(2, 0), 11.2f);
  TickWithFrame();  // the rate of 5 s holds the next sample back
  EXPECT_EQ(records.RealTimePlot.PointCount, 1);

  main->btnClear->click();
  EXPECT_EQ(records.RealTimePlot.PointCount, 0);
  EXPECT_EQ(Chart().YData(0, 0), 999.9f);
  records.LiveReading.RH.Value = 50.0;
  TickWithFrame();
  EXPECT_EQ(records.RealTimePlot.PointCount, 1);
  EXPECT_EQ(Chart().YData(0, 0), 50.0f);
}

TEST_F(MainWindowCharts, PauseRestoresTheMinimisedGraphAndViewRealTimeGraphMakesANewOne) {
  main->btnPause->setEnabled(true);
  Graph()->Frame()->showMinimized();
  main->btnPause->click();
  EXPECT_FALSE(Graph()->Frame()->isMinimized());

  Graph()->Frame()->close();
  EXPECT_EQ(Graph(), nullptr);
  EXPECT_TRUE(main->RealTimeGraph1->isChecked());
  main->RealTimeGraph1->trigger();
  ASSERT_NE(Graph(), nullptr);
  EXPECT_TRUE(main->RealTimeGraph1->isChecked());
}

// A window the View menu makes again comes up at its designed size, as does a graph window any
// other command opens: its client area, the form, is that size and the frame goes round it. (Where
// each comes up is MainWindowWindowsTest's.)
TEST_F(MainWindowCharts, WindowsMadeAgainHaveTheirDesignedSize) {
  struct Case {
    const char* name;
    QAction* item;
    std::function<QWidget*()> form;
    std::function<QWidget*()> frame;
    QSize client;
  };
  const Case cases[] = {
      {"panel", main->ControlPanel1, [&] { return records.OpenWindows.Panel; },
       [&] { return records.OpenWindows.Panel->Frame(); }, QSize(189, 528)},
      {"real-time graph", main->RealTimeGraph1, [&] { return records.OpenWindows.RealTimeGraph; },
       [&] { return records.OpenWindows.RealTimeGraph->Frame(); }, QSize(855, 531)},
      {"real-time list", main->RealTimeList1, [&] { return records.OpenWindows.RealTimeList; },
       [&] { return records.OpenWindows.RealTimeList->Frame(); }, QSize(512, 398)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.form(), nullptr);
    c.frame()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(c.form(), nullptr);
    c.item->trigger();
    ASSERT_NE(c.form(), nullptr);
    EXPECT_EQ(c.form()->size(), c.client);
    const QRect inner = c.form()->geometry();
    EXPECT_GE(inner.left(), 0);
    EXPECT_GE(inner.top(), 0);
    EXPECT_LE(inner.right(), c.frame()->width() - 1);
    EXPECT_LE(inner.bottom(), c.frame()->height() - 1);
  }

  // A graph window of another caption, as opening a graph file or turning a list into a graph
  // makes one.
  auto* other = new TfrmGraph(records, *main);
  other->ShowInMdiArea(*main->MdiClient);
  EXPECT_EQ(other->size(), QSize(855, 531));
  other->Frame()->close();
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(MainWindowCharts, ZoomEnablesUndoZoomWhichTakesItBack) {
  EXPECT_FALSE(main->UndoZoom->isEnabled());
  const TDateTime t0 = Chart().ManualMinX();
  Chart().ZoomIn(QRectF(QPointF(t0, 0), QPointF(t0 + 0.0005, 20)));
  EXPECT_TRUE(main->UndoZoom->isEnabled());
  main->UndoZoom->click();
  EXPECT_FALSE(main->UndoZoom->isEnabled());
  EXPECT_FALSE(Chart().Zoomed());
}

TEST_F(MainWindowCharts, RangeOnTheActiveGraphBecomesTheScaleOfNewCharts) {
  WhenModalOpens([](QWidget*) {
    frmSetupScale->edtMaxScale->setText(QStringLiteral("80.5"));
    frmSetupScale->edtMinScale->setText(QStringLiteral("-20"));
    frmSetupScale->BitBtn1->click();
  });
  main->Range1->trigger();
  EXPECT_EQ(Chart().ManualMaxY(), 80.5);
  EXPECT_EQ(records.AppSettings.MaxScale, 80);
  EXPECT_EQ(records.AppSettings.MinScale, -20);

  Graph()->Frame()->close();
  main->RealTimeGraph1->trigger();
  EXPECT_EQ(Chart().ManualMaxY(), 80.0);
  EXPECT_EQ(Chart().ManualMinY(), -20.0);
}

TEST_F(MainWindowCharts, TheHiddenTestPanelWorksOutTheDewPointOnEveryChange) {
  // Nothing shows the panel, so the start-up does not make it; asked for, it is there, hidden.
  EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("Panel2")), nullptr);
  const TfrmMain::TDewPointPanel& panel = main->DewPointPanel();
  EXPECT_EQ(main->findChild<QWidget*>(QStringLiteral("Panel2")), panel.Panel2);
  EXPECT_TRUE(panel.Panel2->isHidden());
  EXPECT_EQ(panel.Edit5->text(), QStringLiteral("Edit5"));
  // The panel starts at 25 and 60; each change works the figures out again.
  panel.Edit2->setText(QStringLiteral("50"));
  EXPECT_EQ(panel.Edit3->text(), QStringLiteral("0.950"));
  panel.Edit2->setText(QStringLiteral("60"));
  EXPECT_EQ(panel.Edit3->text(), QStringLiteral("1.133"));
  EXPECT_EQ(panel.Edit4->text(), QStringLiteral("16.684"));
  EXPECT_EQ(panel.Edit5->text(), QStringLiteral("996"));
  panel.Edit1->setText(QStringLiteral("28"));
  ASSERT_EQ(boxes.Errors.size(), 1);
  EXPECT_EQ(boxes.Errors[0], QStringLiteral("Division by zero"));
  EXPECT_EQ(panel.Edit5->text(), QStringLiteral("996"));
  // Made once: asked for again, it is the same panel, still hidden.
  EXPECT_EQ(main->DewPointPanel().Panel2, panel.Panel2);
  QCoreApplication::processEvents();
  EXPECT_TRUE(panel.Panel2->isHidden());
}
