#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include "SystemServices.h"

namespace {
void SetQtUserSettingsFolder(const QString& folder) {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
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

QString TestDataPath(const QString& name) { return QStringLiteral(KV527_TEST_DATA "/") + name; }

TestHome::TestHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
  qputenv("HOME", QFile::encodeName(dir_.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.filePath(QStringLiteral(".config"))));
  // Qt takes its user settings folder (its file dialogs keep their history there) from the
  // environment only once per process: without this a later test would write into an earlier
  // test's home, after it was removed.
  SetQtUserSettingsFolder(dir_.filePath(QStringLiteral(".config")));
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
  SetQtUserSettingsFolder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QString TestHome::Path(const QString& name) const {
  return name.isEmpty() ? dir_.path() : dir_.filePath(name);
}
