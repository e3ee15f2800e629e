#include "TextFiles.h"

#include <QFileInfo>

QChar SeparatorForFileName(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0 && name.mid(dot + 1).compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
    return QLatin1Char(',');
  return QLatin1Char('\t');
}
