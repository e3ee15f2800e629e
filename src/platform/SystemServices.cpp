#include "SystemServices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>

#include "AtomicFileWriter.h"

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

bool OpenFileForReading(QFile& file, QString* error) {
  // O_NONBLOCK lets the open of a pipe come back at once; the type is then read from what was
  // opened, so nothing can slip in between a look at the name and the open.
  const int fd =
      ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    if (error) *error = qt_error_string(errno);
    return false;
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!regular || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    if (error) *error = S_ISDIR(st.st_mode) ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
    ::close(fd);
    return false;
  }
  // The file closes the descriptor from here on, also when it cannot take it.
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

QString CreateFailureMessage(const QString& fileName, const QString& reason) {
  return QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason);
}

QString CreateFailureReason(const AtomicFileWriter& file) {
  // The writer refuses a read-only file too; the user is told it in the words a graph file uses.
  return file.RefusedAsReadOnly() ? QStringLiteral("Access denied") : file.ErrorString();
}

bool OpenForWriting(AtomicFileWriter& file, QString* failure) {
  if (file.Open()) return true;
  if (failure) *failure = CreateFailureMessage(file.FileName(), CreateFailureReason(file));
  return false;
}

bool WriteFileWhole(const QString& target, const char* data, qint64 size, QString* failure) {
  AtomicFileWriter out(target);
  if (!OpenForWriting(out, failure)) return false;
  out.Write(data, size);
  if (out.Commit()) return true;
  if (failure) *failure = out.WriteFailureMessage();
  return false;
}
