#include "ShowMessage.h"

#include <QApplication>
#include <QMessageBox>

namespace {
ShowMessageHandler& messageHandler() {
  static ShowMessageHandler handler;
  return handler;
}
}  // namespace

void ShowMessage(const QString& text) {
  if (messageHandler()) {
    messageHandler()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler) {
  ShowMessageHandler previous = std::move(messageHandler());
  messageHandler() = std::move(handler);
  return previous;
}
