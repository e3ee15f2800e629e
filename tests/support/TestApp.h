#pragma once
// A QApplication for tests that drive widgets offscreen; made once per test program.
class QApplication;
QApplication& TestApp();

// Makes the application before any member of a fixture needs it (derive from it first).
struct WithTestApp {
  WithTestApp() { TestApp(); }
};
