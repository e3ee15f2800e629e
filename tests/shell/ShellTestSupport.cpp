/*
 * Helpers for the shell's tests. WhenModalOpens polls the Qt event loop for a modal widget, passes
 * it to the test's action, and then arms a five-second timer that ends the dialog if it is still
 * open. TestHome points HOME and XDG_CONFIG_HOME into its temporary folder and restores them in
 * its destructor. RecordedBoxes swaps in handlers that record texts, and puts the previous
 * handlers back in reverse order.
 */
#include "ShellTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "SystemServices.h"

namespace {
// A modal loop that the test's action did not end is ended with -1 after a while, so the test
// fails on its result instead of hanging.
void EndIfStillOpen(QPointer<QWidget> modal) {
  QTimer::singleShot(5000, [modal] {
    // The QPointer turns null if the modal was destroyed meanwhile; only a visible QDialog can be
    // ended, and any other modal widget is left as it is.
    if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible()) dialog->done(-1);
  });
}
}  // namespace

QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

void WhenModalOpens(std::function<void(QWidget* modal)> action) {
  // The timer has no parent and deletes itself once a modal is found, or after 500 ticks of 10 ms
  // (about five seconds), in which case the action never runs.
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

TestHome::TestHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("HOME", QFile::encodeName(dir_.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".config"))));
  QDir(dir_.path()).mkpath(QStringLiteral("program"));
  SetProgramFolderForTesting(ProgramFolder());
}

TestHome::~TestHome() {
  SetProgramFolderForTesting(QString());
  qputenv("HOME", oldHome_);
  if (oldConfig_.isNull())
    qunsetenv("XDG_CONFIG_HOME");
  else
    qputenv("XDG_CONFIG_HOME", oldConfig_);
}

QString TestHome::Path(const QString& name) const { return name.isEmpty() ? dir_.path() : dir_.filePath(name); }

RecordedBoxes::RecordedBoxes()
    : previousError_(SetErrorBoxHandler([this](const QString& text) { Errors << text; })),
      previousMessage_(SetShowMessageHandler([this](const QString& text) { Messages << text; })) {}

RecordedBoxes::~RecordedBoxes() {
  SetShowMessageHandler(previousMessage_);
  SetErrorBoxHandler(previousError_);
}
