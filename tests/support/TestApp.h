#pragma once
// A QApplication for tests that drive widgets offscreen; made once per test program.
class QApplication;
QApplication& TestApp();
