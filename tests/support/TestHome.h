#pragma once
// Files of the tests: a private home and program folder, whole files read and written, and the
// golden files in tests/data.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A file's bytes (empty when it cannot be read), and writing bytes as a whole file.
QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// The path of a golden file under tests/data ("memory/three-sets.REC").
QString TestDataPath(const QString& name);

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
