#include "FileDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStringList>

QStringList NameFiltersFromFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList names;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].trimmed().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // "*.*" means every file; to the dialog it means a name with a dot, hiding "README".
    for (QString& pattern : patterns)
      if (pattern.trimmed() == QLatin1String("*.*")) pattern = QStringLiteral("*");
    // The dialog takes the patterns from the last parentheses; a description may hold its own
    // (e.g. "(*.REC)"), so the real patterns always go last.
    names << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
  }
  return names;
}

QString ExtensionForNameFilter(const QString& nameFilter, const QString& defaultExt) {
  static const QRegularExpression kFirstPattern(QStringLiteral("\\(\\*\\.(\\w+)[ )][^(]*$"));
  const QRegularExpressionMatch match = kFirstPattern.match(nameFilter);
  return match.hasMatch() ? match.captured(1) : defaultExt;
}

namespace {
// The whole name filter of the type the dialog shows as chosen: with its details hidden, the
// dialog reports the description alone.
QString FullNameFilter(const QStringList& names, const QString& shown) {
  for (const QString& name : names)
    if (name == shown || name.startsWith(shown + QLatin1String(" ("))) return name;
  return shown;
}
}  // namespace

bool QtFileDialog::Execute() {
  const QStringList names = NameFiltersFromFilter(Filter);
  dialog_.setNameFilters(names.isEmpty() ? QStringList{QStringLiteral("All files (*)")} : names);
  // A name typed without an extension gets the one of the file type the user picked, so that
  // choosing the comma-separated type writes a *.CSV file, not one of the first type's.
  const QString defaultExt = DefaultExt;
  auto followType = [this, names, defaultExt] {
    dialog_.setDefaultSuffix(
        ExtensionForNameFilter(FullNameFilter(names, dialog_.selectedNameFilter()), defaultExt));
  };
  followType();
  // The dialog's own widgets say when the type changes; a platform dialog says it by filterSelected.
  QMetaObject::Connection fromWidgets;
  if (auto* types = dialog_.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    fromWidgets = QObject::connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), &dialog_,
                                   [followType](int) { followType(); });
  const QMetaObject::Connection fromPlatform =
      QObject::connect(&dialog_, &QFileDialog::filterSelected, &dialog_, [followType] { followType(); });
  struct Disconnect {
    const QMetaObject::Connection& widgets;
    const QMetaObject::Connection& platform;
    ~Disconnect() {
      QObject::disconnect(widgets);
      QObject::disconnect(platform);
    }
  } disconnect{fromWidgets, fromPlatform};
  if (!InitialDir.isEmpty()) dialog_.setDirectory(InitialDir);
  dialog_.selectFile(FileName);
  if (dialog_.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog_.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first();
  return true;
}
