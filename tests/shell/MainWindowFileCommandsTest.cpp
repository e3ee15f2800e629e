// File > Open and File > Save on the main window: the menu items and the toolbar buttons run the
// commands, the file dialogs show the commands' descriptions, and Open waits for an exchange.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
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
