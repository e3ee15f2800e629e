#include "Errors.h"

#include <QApplication>
#include <QMessageBox>

namespace {
ErrorBoxHandler& errorBoxHandler() {
  static ErrorBoxHandler handler;
  return handler;
}
}  // namespace

void ShowErrorBox(const QString& message) {
  if (errorBoxHandler()) {
    errorBoxHandler()(message);
    return;
  }
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok,
                  QApplication::activeWindow());
  ExecAboveAll(box);
}

int ExecAboveAll(QMessageBox& box) {
  // A box that merely belongs to the active window sits in the layer of ordinary windows, below
  // every window that stays on top; in their layer it comes up above those shown before it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec();
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler) {
  ErrorBoxHandler previous = std::move(errorBoxHandler());
  errorBoxHandler() = std::move(handler);
  return previous;
}

void Guarded(const std::function<void()>& handler) noexcept {
  // Showing a message can itself fail (a test recorder, a dying display); nothing may escape.
  try {
    try {
      handler();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
      ShowErrorBox(QString::fromUtf8(e.what()));
    } catch (...) {
      ShowErrorBox(QStringLiteral("Unknown error"));
    }
  } catch (...) {
  }
}

void ThrowConvertError(const QString& text, const char* what) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)).toStdString());
}
