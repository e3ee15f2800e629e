#include "ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace {
void EndIfStillOpen(QPointer<QWidget> modal) {
  QTimer::singleShot(5000, [modal] {
    if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible()) dialog->done(-1);
  });
}
}  // namespace

void WhenModalOpens(std::function<void(QWidget* modal)> action) {
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      poll->deleteLater();
      QPointer<QWidget> watched(modal);
      action(modal);
      EndIfStillOpen(watched);
    } else if (++*tries > 500) {
      poll->deleteLater();
    }
  });
  poll->start(10);
}

void AnswerModals(std::vector<std::function<void(QWidget* modal)>> steps) {
  if (steps.empty()) return;
  auto first = steps.front();
  steps.erase(steps.begin());
  WhenModalOpens([first, steps](QWidget* modal) {
    AnswerModals(steps);
    first(modal);
  });
}
