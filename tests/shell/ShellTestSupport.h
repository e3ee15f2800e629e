#pragma once
// Helpers of the shell's tests: acting inside a modal loop, and a private home and program folder.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "Errors.h"
#include "ModalDialogs.h"
#include "ShowMessage.h"

// A file's bytes (empty when it cannot be read), and writing bytes as a whole file.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// HOME, the documents folder's settings and the program's folder point into a fresh temporary
// folder for the life of this object, so nothing is read from or written to the real ones.
class TestHome {
 public:
  TestHome();
  ~TestHome();
  QString Path(const QString& name = QString()) const;
  QString ProgramFolder() const { return Path(QStringLiteral("program")); }
  QString Documents() const { return Path(QStringLiteral("Documents")); }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_;
  QByteArray oldConfig_;
};

// The standard error box and the message box record their texts here for the life of this object,
// instead of opening a box that waits for a click.
class RecordedBoxes {
 public:
  RecordedBoxes();
  ~RecordedBoxes();
  RecordedBoxes(const RecordedBoxes&) = delete;
  RecordedBoxes& operator=(const RecordedBoxes&) = delete;

  QStringList Errors;
  QStringList Messages;

 private:
  ErrorBoxHandler previousError_;
  ShowMessageHandler previousMessage_;
};
