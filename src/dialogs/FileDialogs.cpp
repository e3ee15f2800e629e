#include "FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

QStringList NameFiltersFromFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList names;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1].trimmed();
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The dialog takes the patterns from the last parentheses; a description may hold its own
    // (e.g. "(*.REC)"), so the real patterns always go last.
    names << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return names;
}

bool QtFileDialog::Execute() {
  dialog_.setDefaultSuffix(DefaultExt);
  const QStringList names = NameFiltersFromFilter(Filter);
  dialog_.setNameFilters(names.isEmpty() ? QStringList{QStringLiteral("All files (*)")} : names);
  if (!InitialDir.isEmpty()) dialog_.setDirectory(InitialDir);
  dialog_.selectFile(FileName);
  if (dialog_.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog_.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first();
  return true;
}
