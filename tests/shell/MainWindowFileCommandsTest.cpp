// File > Open and File > Save on the main window: the menu items and the toolbar buttons run the
// commands, the file dialogs show the commands' descriptions, and Open waits for an exchange.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "LoggerCommands.h"
#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "UGraph.h"
#include "UOpenSave.h"

namespace {
class MainWindowFileCommands : public MainWindowOnFakePorts {
 protected:
  // The caption of the modal window `command` opens (which is then cancelled), or nothing. When
  // no window opens, the wait for one outlives this call: it then leaves a later window alone.
  static QString ModalCaption(const std::function<void()>& command) {
    auto caption = std::make_shared<QString>(QStringLiteral("(none)"));
    auto waiting = std::make_shared<bool>(true);
    WhenModalOpens([caption, waiting](QWidget* modal) {
      if (!*waiting) return;
      *caption = modal->windowTitle();
      if (auto* choice = qobject_cast<TfrmOpenSave*>(modal))
        choice->Button1->click();
      else if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    });
    command();
    *waiting = false;
    return *caption;
  }
};
}  // namespace

TEST_F(MainWindowFileCommands, MenuAndToolbarRunOpenAndSave) {
  TfrmMain& w = Start("", false);
  EXPECT_EQ(w.File1->title(), QStringLiteral("&File"));
  EXPECT_EQ(w.Open1->text(), QStringLiteral("&Open"));
  EXPECT_EQ(w.Save1->text(), QStringLiteral("&Save"));

  EXPECT_EQ(ModalCaption([&] { w.Open1->trigger(); }), QStringLiteral("Open File"));
  EXPECT_EQ(ModalCaption([&] { QTest::mouseClick(w.SpeedButton1, Qt::LeftButton); }),
            QStringLiteral("Open File"));

  // The first show leaves the real-time graph in front: Save asks where to put the chart, with
  // the program's descriptions and without the patterns behind them.
  QStringList filters;
  WhenModalOpens([&filters](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::HideNameFilterDetails));
    filters = dialog->nameFilters();
    dialog->reject();
  });
  QTest::mouseClick(w.SpeedButton2, Qt::LeftButton);
  ASSERT_FALSE(filters.isEmpty());
  EXPECT_EQ(filters.front(), QStringLiteral("Graph file(*.ghf) (*.GHF)"));
  EXPECT_NE(ModalCaption([&] { w.Save1->trigger(); }), QStringLiteral("(none)"));
  EXPECT_TRUE(boxes.Messages.isEmpty());
  EXPECT_TRUE(boxes.Errors.isEmpty());
}

TEST_F(MainWindowFileCommands, OpenWaitsWhileAnExchangeRuns) {
  TfrmMain& w = Start("", false);
  {
    ExclusiveExchange::Hold hold = w.Exchange().Acquire();
    EXPECT_FALSE(w.Open1->isEnabled());
    EXPECT_FALSE(w.SpeedButton1->isEnabled());
    EXPECT_EQ(ModalCaption([&] { w.Open1Click(); }), QStringLiteral("(none)"));
  }
  EXPECT_TRUE(w.Open1->isEnabled());
  EXPECT_EQ(ModalCaption([&] { w.Open1Click(); }), QStringLiteral("Open File"));
}

// A file dialog that has been run is freed (a hidden one would go on watching the folders it
// listed), and the next one starts in the folder the user went to in the last.
TEST_F(MainWindowFileCommands, AFileDialogIsFreedAfterUseAndTheNextStartsWhereTheLastLeftOff) {
  TfrmMain& w = Start("", false);
  const QString elsewhere = home_.Path(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  auto intoFileDialog = [](std::function<void(QFileDialog&)> inside) {
    return std::vector<std::function<void(QWidget*)>>{[](QWidget* modal) {
                                                        auto* choice = qobject_cast<TfrmOpenSave*>(modal);
                                                        ASSERT_NE(choice, nullptr);
                                                        choice->btnOpenGraph->click();
                                                      },
                                                      [inside](QWidget* modal) {
                                                        auto* dialog = qobject_cast<QFileDialog*>(modal);
                                                        ASSERT_NE(dialog, nullptr);
                                                        inside(*dialog);
                                                        dialog->reject();
                                                      }};
  };
  AnswerModals(intoFileDialog([&](QFileDialog& dialog) { dialog.setDirectory(elsewhere); }));
  w.Open1Click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.findChildren<QFileDialog*>().isEmpty());

  QString startedIn;
  AnswerModals(intoFileDialog([&](QFileDialog& dialog) { startedIn = dialog.directory().absolutePath(); }));
  w.Open1Click();
  EXPECT_EQ(startedIn, QDir(elsewhere).absolutePath());
}

// A graph saved under a name of none of its kinds writes nothing, and the user is told so,
// naming the file: a name typed with a dot (the dialog adds the type's extension only to a name
// without one), and the collection's name that the save dialog offers again after a collection
// was saved, whose replacement the dialog asked about first.
TEST_F(MainWindowFileCommands, AGraphSavedUnderNoGraphNameSaysNothingWasSaved) {
  TfrmMain& w = Start("", false);
  // Where the save dialogs start: the data folder, which has no "Documents" to go in here.
  ASSERT_TRUE(records.AppSettings.DataFolder.isEmpty());
  const QString folder = home_.ProgramFolder() + QLatin1Char('/');
  const auto notSaved = [](const QString& path) {
    return QStringList{QStringLiteral("Nothing was saved to \"%1\". A graph is saved under a name ending in "
                                      ".GHF (graph file), .TXT (text with tabs) or .CSV (text with commas).")
                           .arg(path)};
  };
  // The save dialog answered with `typed`, or with the name it offers, an existing file, whose
  // replacement is confirmed.
  struct Asked {
    QString Offered, Replace;
  };
  const auto save = [&](const QString& typed, const std::function<void()>& command) {
    Asked asked;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      WaitUntilListed(*dialog);
      asked.Offered = dialog->selectedFiles().value(0);
      if (typed.isEmpty())
        WhenModalOpens([&](QWidget* box) {
          auto* question = qobject_cast<QMessageBox*>(box);
          ASSERT_NE(question, nullptr);
          asked.Replace = question->text();
          question->button(QMessageBox::Yes)->click();
        });
      else
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    command();
    return asked;
  };
  const auto saveGraph = [&](const QString& typed) {
    w.MdiClient->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(records.OpenWindows.RealTimeGraph->Frame()));
    boxes.Messages.clear();
    return save(typed, [&w] { w.Save1->trigger(); });
  };

  for (const QString& typed : QStringList{"run.1", "2026.12.13", "lab 2.5"}) {
    saveGraph(typed);
    EXPECT_EQ(boxes.Messages, notSaved(folder + typed));
    EXPECT_FALSE(QFileInfo::exists(folder + typed));
  }

  // A collection opened (its dialog answered as a save's), then saved under another name.
  const QString opened = QStringLiteral(KV527_TEST_DATA "/memory/three-sets.REC");
  save(opened, [&w] { w.Logger().OpenRecFile(); });
  ASSERT_EQ(records.DataSetTable.Count, 3);
  const QByteArray image = ReadBytes(opened);
  save(QStringLiteral("demo"), [&w] { w.SaveRecFile(); });
  const QString collection = folder + QStringLiteral("demo.REC");
  ASSERT_EQ(ReadBytes(collection), image);

  const Asked asked = saveGraph(QString());
  EXPECT_EQ(asked.Offered, collection);
  EXPECT_EQ(asked.Replace, QStringLiteral("demo.REC already exists.\nDo you want to replace it?"));
  EXPECT_EQ(boxes.Messages, notSaved(collection));
  EXPECT_EQ(ReadBytes(collection), image);
  EXPECT_TRUE(boxes.Errors.isEmpty());
}
