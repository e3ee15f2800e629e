// The main window's Print, Printer Setup and Output Data to Graph: toolbar buttons and menu items
// reach the commands, which act on the active child window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UPanel.h"

namespace {

class MainWindowPrinting : public MainWindowOnFakePorts {
 protected:
  MainWindowPrinting() { Start("", false); }

  // The name of the modal window `command` opened, which is then closed; empty when none opened.
  QString Opens(const std::function<void()>& command) {
    QString name;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&name] {
      if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        name = modal->objectName();
        modal->reject();
      }
    });
    poll.start(10);
    command();
    return name;
  }

  void Activate(QWidget* frame) { main->MdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame)); }
};

}  // namespace

TEST_F(MainWindowPrinting, PrintActsOnTheActiveWindowFromToolbarAndMenu) {
  // The first show leaves the real-time graph active.
  EXPECT_EQ(Opens([this] { main->btnPrint->click(); }), QStringLiteral("ChartPrintDialog"));
  Activate(records.OpenWindows.RealTimeList->Frame());
  EXPECT_EQ(Opens([this] { main->Print1->trigger(); }), QStringLiteral("frmScope"));
  Activate(records.OpenWindows.Panel->Frame());
  EXPECT_EQ(Opens([this] { main->btnPrint->click(); }), QString());
  EXPECT_EQ(Opens([this] { main->PrinterSetup1->trigger(); }), QStringLiteral("PrinterSetupDialog1"));
  EXPECT_TRUE(boxes.Errors.isEmpty());
  EXPECT_TRUE(boxes.Messages.isEmpty());
}

TEST_F(MainWindowPrinting, OutputDataToGraphMakesAGraphOfTheActiveListFromAFile) {
  auto* list = new TfrmList(records.OpenWindows);
  list->setWindowTitle(home_.Path(QStringLiteral("readings.txt")));
  list->ShowInMdiArea(*main->MdiClient);
  const QStringList row{"1", "", "", "45.5", "21.0", "OL", "C"};
  for (int c = 0; c < 7; ++c) list->Grid1->SetCell(c, 1, row[c]);
  const int before = main->MdiClient->subWindowList().size();
  main->btnToGraph->click();
  ASSERT_EQ(main->MdiClient->subWindowList().size(), before + 1);
  auto* graph = qobject_cast<TfrmGraph*>(main->MdiClient->subWindowList().last()->widget());
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->windowTitle(), list->windowTitle());
  EXPECT_FLOAT_EQ(graph->PESGraph1->YData(0, 0), 45.5f);
  // The empty date and time cannot be read, and that is said.
  EXPECT_EQ(boxes.Messages.size(), 1);
}
