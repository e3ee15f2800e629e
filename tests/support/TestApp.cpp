/*
 * Makes the tests' single QApplication on first call, on the offscreen platform unless
 * QT_QPA_PLATFORM already names one.
 */
#include "TestApp.h"

#include <QApplication>
#include <cstdlib>

QApplication& TestApp() {
  // Static, because QApplication holds on to argc and argv, so they must outlive it.
  static int argc = 1;
  static char name[] = "kv527-tests";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}
