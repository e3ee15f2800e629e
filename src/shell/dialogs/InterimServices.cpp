/*
 * Answers the shell's folder and file questions through Qt; the program folder follows an override
 * set by tests, held in one function-local static, and falls back to the application's own folder
 * while that override is empty.
 */
#include "InterimServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace interim {
namespace {
QString& programFolderOverride() {
  static QString folder;
  return folder;
}
}  // namespace

QString DocumentsFolder() {
  const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !path.isEmpty() && QFileInfo(path).isDir() ? path : QString();
}

QString ProgramFolder() {
  QString folder = programFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : programFolderOverride();
  // A folder already ending in '/' is left as is, so no slash is doubled.
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

void SetProgramFolderForTesting(const QString& folder) { programFolderOverride() = folder; }

bool OpenWithAssociatedProgram(const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }

QString FileVersionText(const QString&) { return QString(); }
}  // namespace interim
