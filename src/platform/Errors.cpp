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
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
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
