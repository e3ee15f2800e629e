#include "ShowMessage.h"

#include <QApplication>
#include <QMessageBox>

#include "Errors.h"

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
  ExecAboveAll(box);
}

void CloseMessageBoxes() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box || !box->isVisible()) continue;
    // A box without an answer for Esc refuses to close; it is ended with no button chosen.
    if (!box->close()) box->done(-1);
  }
}

ShowMessageHandler SetShowMessageHandler(ShowMessageHandler handler) {
  ShowMessageHandler previous = std::move(messageHandler());
  messageHandler() = std::move(handler);
  return previous;
}
