#include "SystemServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString& ProgramFolderOverride() {
  static QString folder;
  return folder;
}

// Also without a QCoreApplication (early start-up, tools): the kernel knows the program file.
QString ExecutablePath() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

}  // namespace

std::optional<QString> DocumentsFolder() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (path.isEmpty() || !QFileInfo(path).isDir()) return std::nullopt;
  return QDir::cleanPath(path);
}

QString ProgramFolder() {
  if (!ProgramFolderOverride().isEmpty()) return ProgramFolderOverride();
  return QFileInfo(ExecutablePath()).absolutePath();
}

void SetProgramFolderForTesting(const QString& folder) { ProgramFolderOverride() = folder; }

QString ProgramFilePath() { return ExecutablePath(); }

bool OpenWithAssociatedProgram(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return false;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool IsReadOnlyFile(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists()) return false;
  constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
  return !(file.permissions() & anyWrite) || !file.isWritable();
}

bool CopyFileOver(const QString& source, const QString& target) {
  const QFileInfo from(source);
  const QFileInfo to(target);
  if (!from.isFile()) return false;
  if (to.exists()) {
    if (to.isDir()) return false;
    // Replacing a file by a copy of itself would first empty it.
    if (from.canonicalFilePath() == to.canonicalFilePath()) return true;
    if (IsReadOnlyFile(target)) return false;
  }
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QByteArray buffer(1 << 16, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.read(buffer.data(), buffer.size());
    if (n < 0) {
      out.cancelWriting();
      return false;
    }
    if (n == 0) break;
    if (out.write(buffer.constData(), n) != n) {
      out.cancelWriting();
      return false;
    }
  }
  return out.commit();
}
