// The main window's file dialogs: a name typed without an extension takes the extension of the
// file type the user picked, so the Save command writes what that type describes.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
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
