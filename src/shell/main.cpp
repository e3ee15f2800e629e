// The program entry: the splash, the main window, the message loop.
#include <QApplication>
#include <QPushButton>
#include <memory>

#include "Clock.h"
#include "Errors.h"
#include "PosixComPort.h"
#include "SharedRecords.h"
#include "SharedStandardIcons.h"
#include "TerminationSignals.h"
#include "UAbout.h"
#include "UMain.h"

namespace {
constexpr char kGlIntegration[] = "QT_XCB_GL_INTEGRATION";

// Qt's X11 integration loads the OpenGL libraries, some 50 MB of them, with the first window,
// and the program draws nothing with OpenGL: unless the user chose an integration, none is
// loaded. Qt reads the choice once, when it makes the first window; after that it is taken back,
// so that the programs this one starts (the help page's browser) choose for themselves.
class WithoutOpenGl {
 public:
  WithoutOpenGl() : ours_(!qEnvironmentVariableIsSet(kGlIntegration)) {
    if (ours_) qputenv(kGlIntegration, "none");
  }
  void FirstWindowMade() {
    if (ours_) qunsetenv(kGlIntegration);
    ours_ = false;
  }

 private:
  bool ours_;
};
}  // namespace

int main(int argc, char** argv) {
  WithoutOpenGl withoutOpenGl;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("KV527"));
  QApplication::setStyle(new SharedStandardIcons);
  // The shared records live from here to the end of the run; their pictures need the application.
  TSharedRecords records;
  // Like every handler of the program: a failure is shown in the standard error box.
  Guarded([&records, &withoutOpenGl] {
    // The splash, painted before the main window is made.
    frmAbout = new TfrmAbout(nullptr, records.OpenWindows);
    frmAbout->BitBtn1->hide();
    frmAbout->show();
    withoutOpenGl.FirstWindowMade();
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
