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

void ChoosePdfFile(TFileDialog& dialog) {
  dialog.Filter = QStringLiteral("PDF files (*.pdf)|*.pdf");
  dialog.DefaultExt = QStringLiteral("pdf");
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

DeferredFileDialog::DeferredFileDialog(QWidget* parent, std::function<void(QFileDialog&)> setUp)
    : parent_(parent), setUp_(std::move(setUp)) {}

QFileDialog& DeferredFileDialog::operator*() {
  if (!dialog_) {
    dialog_ = new QFileDialog(parent_);
    setUp_(*dialog_);
    if (!state_.isEmpty()) dialog_->restoreState(state_);
    if (!geometry_.isEmpty()) dialog_->restoreGeometry(geometry_);
    if (directory_) dialog_->setDirectory(*directory_);
  }
  return *dialog_;
}

void DeferredFileDialog::Release() {
  if (!dialog_) return;
  state_ = dialog_->saveState();
  geometry_ = dialog_->saveGeometry();
  directory_ = dialog_->directory().absolutePath();
  // Later, not now: the caller may still be inside the dialog's own code on the way out.
  QFileDialog* const dialog = dialog_;
  dialog_ = nullptr;
  dialog->deleteLater();
}

void DeferredFileDialog::SetDirectory(const QString& folder) {
  if (dialog_)
    dialog_->setDirectory(folder);
  else
    directory_ = folder;
}

bool QtFileDialog::Execute() {
  QFileDialog& dialog = dialog_();
  struct Release {
    const std::function<void()>& release;
    ~Release() {
      if (release) release();
    }
  } release{release_};
  const QStringList names = NameFiltersFromFilter(Filter);
  dialog.setNameFilters(names.isEmpty() ? QStringList{QStringLiteral("All files (*)")} : names);
  // A name typed without an extension gets the one of the file type the user picked, so that
  // choosing the comma-separated type writes a *.CSV file, not one of the first type's.
  const QString defaultExt = DefaultExt;
  auto followType = [&dialog, names, defaultExt] {
    dialog.setDefaultSuffix(
        ExtensionForNameFilter(FullNameFilter(names, dialog.selectedNameFilter()), defaultExt));
  };
  followType();
  // The dialog's own widgets say when the type changes; a platform dialog says it by filterSelected.
  QMetaObject::Connection fromWidgets;
  if (auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
    fromWidgets = QObject::connect(types, QOverload<int>::of(&QComboBox::currentIndexChanged), &dialog,
                                   [followType](int) { followType(); });
  const QMetaObject::Connection fromPlatform =
      QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [followType] { followType(); });
  struct Disconnect {
    const QMetaObject::Connection& widgets;
    const QMetaObject::Connection& platform;
    ~Disconnect() {
      QObject::disconnect(widgets);
      QObject::disconnect(platform);
    }
  } disconnect{fromWidgets, fromPlatform};
  if (!InitialDir.isEmpty()) dialog.setDirectory(InitialDir);
  dialog.selectFile(FileName);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first();
  return true;
}
