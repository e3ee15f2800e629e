#include "ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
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

void WaitUntilListed(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  if (!model) return;
  const QString folder = dialog.directory().absolutePath();
  bool listed = false;
  const QMetaObject::Connection loaded = QObject::connect(
      model, &QFileSystemModel::directoryLoaded, [&](const QString& path) { listed |= path == folder; });
  QElapsedTimer waited;
  waited.start();
  // A folder read before the connection was made shows in its rows.
  while (!listed && model->rowCount(model->index(folder)) == 0 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  QObject::disconnect(loaded);
  QCoreApplication::processEvents();
}
