// The start-up baseline beside the program: the least a Qt program with a main window shows, a
// QMainWindow with a menu bar, shown maximized like the program's main window, with no OpenGL
// integration, as the program chooses for itself.
//
//   bare_window [TITLE]   (the title defaults to "Bare Window")
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Bare Window"));
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("E&xit"), &application, &QApplication::quit);
  window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
  window.showMaximized();
  return QApplication::exec();
}
