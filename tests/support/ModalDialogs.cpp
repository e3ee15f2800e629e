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

namespace {
// The window a step of AnswerModals is busy with, while it is; null once the step has returned.
using InHand = std::shared_ptr<QPointer<QWidget>>;

void WhenModalOpens(std::function<void(QWidget* modal)> action, InHand busy) {
  auto* poll = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, action, busy] {
    QWidget* modal = QApplication::activeModalWidget();
    // A step that waits inside its window (for a folder to be listed) keeps it the active one for
    // a while: it is not the next window yet.
    if (modal && busy && modal == busy->data()) modal = nullptr;
    if (modal) {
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

void AnswerModals(std::vector<std::function<void(QWidget* modal)>> steps, const InHand& busy) {
  if (steps.empty()) return;
  auto first = steps.front();
  steps.erase(steps.begin());
  WhenModalOpens(
      [first, steps](QWidget* modal) {
        // The next step watches before this one acts: the window after may open inside this step.
        auto inHand = std::make_shared<QPointer<QWidget>>(modal);
        AnswerModals(steps, inHand);
        first(modal);
        *inHand = nullptr;
      },
      busy);
}
}  // namespace

void WhenModalOpens(std::function<void(QWidget* modal)> action) {
  WhenModalOpens(std::move(action), nullptr);
}

void AnswerModals(std::vector<std::function<void(QWidget* modal)>> steps) {
  AnswerModals(std::move(steps), nullptr);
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
