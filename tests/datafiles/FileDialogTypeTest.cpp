// The main window's file dialogs: a name typed without an extension takes the extension of the
// file type the user picked, so the Save command writes what that type describes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "FileCommands.h"
#include "FileDialogs.h"
#include "TestApp.h"

TEST(FileDialogType, ExtensionComesFromTheFirstPatternOfTheType) {
  struct Case {
    const char* nameFilter;
    const char* expected;
  };
  const Case cases[] = {
      {"Graph file(*.ghf) (*.GHF)", "GHF"},
      {"TXT file(*.txt,data seperated by tab) (*.TXT *.txt)", "TXT"},
      {"EXCEL file format(*.CSV,seperated by comma) (*.CSV *.csv)", "CSV"},
      {"All files (*.*) (*.*)", "DEF"},
      {"", "DEF"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExtensionForNameFilter(QString::fromLatin1(c.nameFilter), QStringLiteral("DEF")),
              QString::fromLatin1(c.expected))
        << c.nameFilter;
}

// Picks the file type at `typeIndex` and confirms the bare name `typed`, as a user would.
static QString SaveUnder(QFileDialog& dialog, QtFileDialog& save, int typeIndex, const QString& typed) {
  QTimer::singleShot(0, &dialog, [&dialog, typeIndex, typed] {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(types && name);
    types->setCurrentIndex(typeIndex);
    emit types->activated(typeIndex);
    name->setText(typed);
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  if (!save.Execute()) return QString();
  return QFileInfo(save.FileName).fileName();
}

TEST(FileDialogType, TypedNameGetsThePickedTypesExtension) {
  TestApp();
  QTemporaryDir folder;
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QtFileDialog save(dialog);
  save.Filter = SaveGraphFilter();
  save.DefaultExt = QStringLiteral("GHF");
  save.InitialDir = folder.path();

  EXPECT_EQ(SaveUnder(dialog, save, 2, QStringLiteral("graph")), QStringLiteral("graph.CSV"));
  EXPECT_EQ(SaveUnder(dialog, save, 1, QStringLiteral("graph")), QStringLiteral("graph.TXT"));
  EXPECT_EQ(SaveUnder(dialog, save, 0, QStringLiteral("graph")), QStringLiteral("graph.GHF"));
  // A typed extension stays, and the next run starts again from the first type.
  EXPECT_EQ(SaveUnder(dialog, save, 2, QStringLiteral("graph.txt")), QStringLiteral("graph.txt"));
  save.Filter = TextFileFilter();
  save.DefaultExt = QStringLiteral("TXT");
  save.FileName.clear();
  EXPECT_EQ(SaveUnder(dialog, save, 1, QStringLiteral("list")), QStringLiteral("list.CSV"));
  // "All files" names no extension: the command's own default applies.
  EXPECT_EQ(SaveUnder(dialog, save, 2, QStringLiteral("list")), QStringLiteral("list.TXT"));
}

// "All files" lists every file of the folder, also one whose name has no dot.
TEST(FileDialogType, AllFilesListsFilesWithoutAnExtension) {
  TestApp();
  QTemporaryDir folder;
  for (const char* name : {"readings.txt", "README"}) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  QtFileDialog open(dialog);
  open.Filter = TextFileFilter();
  open.InitialDir = folder.path();

  // The names the dialog lists under each of its file types, in the order of the types. The folder
  // is read in the background and the list filtered after each change, so it is watched until it
  // holds what it should or a long time has passed.
  std::vector<QStringList> listed;
  QTimer::singleShot(0, &dialog, [&] {
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_TRUE(types && model);
    auto names = [&] {
      QStringList shown;
      const QModelIndex root = model->index(folder.path());
      for (int r = 0; r < model->rowCount(root); ++r) shown << model->index(r, 0, root).data().toString();
      shown.sort();
      return shown;
    };
    for (int type = 0; type < types->count(); ++type) {
      types->setCurrentIndex(type);
      emit types->activated(type);
      const bool all = type == types->count() - 1;
      QDeadlineTimer limit(30000);
      while (!limit.hasExpired() && names().size() != (all ? 2 : 1))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
      listed.push_back(names());
    }
    dialog.reject();
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front().join(QLatin1Char(',')).toStdString(), "readings.txt");
  EXPECT_EQ(listed.back().join(QLatin1Char(',')).toStdString(), "README,readings.txt");
}
