// The program entry: the splash, the main window, the message loop.
#include <QApplication>
#include <QPushButton>
#include <memory>

#include "Clock.h"
#include "Errors.h"
#include "PosixComPort.h"
#include "SharedRecords.h"
#include "TerminationSignals.h"
#include "UAbout.h"
#include "UMain.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KV527"));
  // The shared records live from here to the end of the run; their pictures need the application.
  TSharedRecords records;
  // Like every handler of the program: a failure is shown in the standard error box.
  Guarded([&records] {
    // The splash, painted before the main window is made.
    frmAbout = new TfrmAbout(nullptr, records.OpenWindows);
    frmAbout->BitBtn1->hide();
    frmAbout->show();
    QApplication::processEvents();
    if (frmAbout) frmAbout->repaint();

    SystemClock clock;
    auto mainWindow = std::make_unique<TfrmMain>(records, clock, std::make_unique<PosixComPort>());
    const auto closeOnSignals = CloseOnTerminationSignals(*mainWindow);
    RunMainWindow(*mainWindow);
  });
  delete frmAbout.data();
  return 0;
}
