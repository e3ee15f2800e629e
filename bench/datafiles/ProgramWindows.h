#pragma once
// The program's windows around the file commands, as the list benchmarks need them: a main window
// with an MDI area, file dialogs that answer at once with the name they were given, and a host
// with nothing to record.
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextCodec>

#include "FileCommands.h"
#include "FileDialogs.h"
#include "SharedRecords.h"
#include "UGraph.h"

class NamedDialog : public TFileDialog {
 public:
  bool Execute() override { return true; }
};

class Dialogs : public FileDialogs {
 public:
  NamedDialog Open, Save;
  TFileDialog& OpenDialog() override { return Open; }
  TFileDialog& SaveDialog() override { return Save; }
};

class Host : public FileCommandsHost, public GraphHost {
 public:
  void OpenRecFile() override {}
  void SaveRecFile() override {}
  bool ExchangeBusy() const override { return false; }
  void SetUndoZoomEnabled(bool) override {}
  void SetRealTimeGraphChecked(bool) override {}
};

// The program's windows around the commands.
struct Program {
  Program() {
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    window.setCentralWidget(area);
    window.resize(1000, 700);
    window.show();
    QCoreApplication::processEvents();
  }

  void CloseLists() {
    for (QMdiSubWindow* sub : area->subWindowList()) delete sub;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  TSharedRecords records;
  QMainWindow window;
  QMdiArea* area = new QMdiArea;
  Dialogs dialogs;
  Host host;
  FileCommands commands{records, *area, host, dialogs, host, &window};
};
