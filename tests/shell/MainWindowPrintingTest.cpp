// The main window's Print, Printer Setup and Output Data to Graph: toolbar buttons and menu items
// reach the commands, which act on the active child window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "ChartPrintDialog.h"
#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "StringGrid.h"
#include "UGraph.h"
#include "UList.h"
#include "UPanel.h"
#include "UScope.h"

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

  // What a print to a file asked: the file offered, and the question before replacing one.
  struct Asked {
    QString Offered;
    QString Replace;
  };
  // File > Print on the active list: the range dialog confirmed, the file dialog answered with
  // `file` (empty: Cancel) and a question whether to replace it with `replace`; "No" leaves the
  // file dialog open, which is then cancelled.
  Asked PrintTable(const QString& file, QMessageBox::StandardButton replace = QMessageBox::Yes) {
    Asked asked;
    WhenModalOpens([&](QWidget* modal) {
      qobject_cast<TfrmScope*>(modal)->BitBtn1->click();
      WhenModalOpens([&](QWidget* next) {
        auto* dialog = qobject_cast<QFileDialog*>(next);
        ASSERT_TRUE(dialog);
        WaitUntilListed(*dialog);
        asked.Offered = dialog->selectedFiles().value(0);
        if (file.isEmpty()) {
          dialog->reject();
          return;
        }
        if (QFile::exists(file))
          WhenModalOpens([&](QWidget* box) {
            asked.Replace = qobject_cast<QMessageBox*>(box)->text();
            qobject_cast<QMessageBox*>(box)->button(replace)->click();
          });
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
        if (dialog->isVisible()) dialog->reject();
      });
    });
    main->Print1->trigger();
    return asked;
  }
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

// After Printer Setup chose to print to a file (the only printer of a machine without one), every
// print asks for the file, offering the last one, and replaces a file only when the user says so.
TEST_F(MainWindowPrinting, EveryPrintToAFileAsksForTheFile) {
  const QString setUpFile = home_.Path(QStringLiteral("print.pdf"));
  WhenModalOpens([&](QWidget* modal) {
    modal->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(setUpFile);
    qobject_cast<QDialog*>(modal)->accept();
  });
  main->PrinterSetup1->trigger();
  ASSERT_EQ(main->Printer().outputFormat(), QPrinter::PdfFormat);
  WriteBytes(setUpFile, "the user's own file");

  Activate(records.OpenWindows.RealTimeList->Frame());
  Asked asked = PrintTable(setUpFile, QMessageBox::No);
  EXPECT_EQ(asked.Offered, setUpFile);
  EXPECT_EQ(asked.Replace, QStringLiteral("print.pdf already exists.\nDo you want to replace it?"));
  EXPECT_EQ(ReadBytes(setUpFile), QByteArray("the user's own file"));
  PrintTable(setUpFile, QMessageBox::Yes);
  EXPECT_TRUE(ReadBytes(setUpFile).startsWith("%PDF"));

  // Another file; the next print offers it, and its Cancel prints nothing.
  const QString other = home_.Path(QStringLiteral("list.pdf"));
  EXPECT_EQ(PrintTable(other).Offered, setUpFile);
  EXPECT_TRUE(ReadBytes(other).startsWith("%PDF"));
  QFile::remove(other);
  EXPECT_EQ(PrintTable(QString()).Offered, other);
  EXPECT_FALSE(QFile::exists(other));

  // A graph prints to the file its print dialog names, offered again next time.
  Activate(records.OpenWindows.RealTimeGraph->Frame());
  const QString graphFile = home_.Path(QStringLiteral("graph.pdf"));
  QString offered;
  for (int i = 0; i < 2; ++i) {
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<TChartPrintDialog*>(modal);
      ASSERT_TRUE(dialog);
      offered = dialog->edtFileName->text();
      dialog->cmbPrinter->setCurrentIndex(dialog->cmbPrinter->count() - 1);
      dialog->edtFileName->setText(graphFile);
      if (i == 0)
        dialog->BitBtnOK->click();
      else
        dialog->BitBtnCancel->click();
    });
    main->btnPrint->click();
  }
  EXPECT_EQ(offered, graphFile);
  EXPECT_TRUE(ReadBytes(graphFile).startsWith("%PDF"));
  EXPECT_TRUE(boxes.Errors.isEmpty());
}
