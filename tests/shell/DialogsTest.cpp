// The small windows: the modal results of their buttons, their faces at creation, the About
// window and splash, and the version label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ModalDialogs.h"
#include "ModalForm.h"
#include "SharedRecords.h"
#include "ShellPictures.h"
#include "ShellSvg.h"
#include "TestApp.h"
#include "TestHome.h"
#include "UAbout.h"
#include "UOpenSave.h"
#include "UPrintOption.h"
#include "UPrintProgress.h"
#include "UProgress.h"
#include "UScope.h"
#include "USetupScale.h"
#include "VersionBlock.h"
#include "VersionInfo.h"

// Outside any namespace, as Qt's resource initialisation requires.
static void InitShellResources() { Q_INIT_RESOURCE(shell); }

namespace {
// sendEvent delivers the key press to the window itself and returns only after it is handled, so
// the caller can check the window's visibility at once.
void PressEscape(QWidget* window) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window, &press);
}

// One row of the table: the name also becomes the test's name, make builds a fresh form for each
// run, and result is the number both ShowModal and ModalResult must give.
struct ButtonCase {
  const char* name;
  std::function<TModalForm*()> make;
  // What the test does inside the modal loop.
  std::function<void(QWidget* window)> act;
  int result;
};

// Searches all descendants by object name and gives null when none matches; Click calls through
// the result unchecked, so every name in the table must exist on its form.
QPushButton* Button(QWidget* window, const char* name) {
  return window->findChild<QPushButton*>(QLatin1String(name));
}

// The lambda keeps only the pointer, which is enough because every name passed here is a string
// literal that outlives the modal loop it runs in.
std::function<void(QWidget*)> Click(const char* name) {
  return [name](QWidget* window) { Button(window, name)->click(); };
}

class DialogButtons : public testing::TestWithParam<ButtonCase> {
 protected:
  void SetUp() override { TestApp(); }
};

// The unique_ptr frees the form after the checks; besides the returned number, the stored
// ModalResult and the hidden window show that the loop really ended.
TEST_P(DialogButtons, EndTheModalLoopWithTheirResult) {
  const ButtonCase& c = GetParam();
  std::unique_ptr<TModalForm> form(c.make());
  // The callers show the hidden buttons they use.
  for (QPushButton* button : form->findChildren<QPushButton*>()) button->show();
  // The action has to be registered before ShowModal, which stays in the modal loop until
  // something inside it ends the loop.
  WhenModalOpens(c.act);
  EXPECT_EQ(form->ShowModal(), c.result);
  EXPECT_EQ(form->ModalResult(), c.result);
  EXPECT_FALSE(form->isVisible());
}

// Each case's name is used as the gtest name, so names must stay unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogButtons,
    testing::Values(
        ButtonCase{"OpenSaveSets", [] { return new TfrmOpenSave(nullptr); }, Click("btnOpenSets"), 1},
        ButtonCase{"OpenSaveSingleSet", [] { return new TfrmOpenSave(nullptr); }, Click("btnOpenSingleSet"),
                   7},
        ButtonCase{"OpenSaveGraph", [] { return new TfrmOpenSave(nullptr); }, Click("btnOpenGraph"), 9},
        ButtonCase{"OpenSaveCancel", [] { return new TfrmOpenSave(nullptr); }, Click("Button1"), 2},
        // Without a Cancel button Escape does nothing; the loop goes on until a button ends it.
        ButtonCase{"OpenSaveEscapeIgnored", [] { return new TfrmOpenSave(nullptr); },
                   [](QWidget* w) {
                     // If Escape had ended the loop, the window would be hidden, the click would
                     // be skipped and ShowModal would return something other than 9, failing the
                     // case.
                     PressEscape(w);
                     if (w->isVisible()) Button(w, "btnOpenGraph")->click();
                   },
                   9},
        ButtonCase{"PrintOptionGraph", [] { return new TfrmPrintOption(nullptr); }, Click("Button1"), 1},
        ButtonCase{"PrintOptionText", [] { return new TfrmPrintOption(nullptr); }, Click("Button2"), 3},
        ButtonCase{"PrintOptionCancel", [] { return new TfrmPrintOption(nullptr); }, Click("Button3"), 2},
        ButtonCase{"ScopeOk", [] { return new TfrmScope(nullptr); }, Click("BitBtn1"), 1},
        ButtonCase{"ScopeCancel", [] { return new TfrmScope(nullptr); }, Click("BitBtn2"), 2},
        ButtonCase{"ScopeEscape", [] { return new TfrmScope(nullptr); }, PressEscape, 2},
        ButtonCase{"SetupScaleOk", [] { return new TfrmSetupScale(nullptr); }, Click("BitBtn1"), 1},
        ButtonCase{"SetupScaleCancel", [] { return new TfrmSetupScale(nullptr); }, Click("BitBtn2"), 2},
        ButtonCase{"SetupScaleCloseBox", [] { return new TfrmSetupScale(nullptr); },
                   [](QWidget* w) { w->close(); }, 2},
        ButtonCase{"PrintProgressCancel", [] { return new TfrmPrintProgress(nullptr); }, Click("BitBtn1"),
                   2}),
    [](const testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST(ModelessWindows, CancelOnlySetsTheResultUntilTheCallerLooks) {
  TestApp();
  TfrmPrintProgress progress(nullptr);
  progress.show();
  // Reset to 0 first, so the 2 checked below can only come from the click.
  progress.SetModalResult(0);
  progress.BitBtn1->click();
  EXPECT_TRUE(progress.isVisible());
  EXPECT_EQ(progress.ModalResult(), 2);

  QMdiArea area;
  area.resize(800, 600);
  area.show();
  auto* window = new TfrmProgress(&area);
  // The QPointer turns null if the window is deleted, which lets the test tell a close that frees
  // the window from one that keeps it.
  QPointer<TfrmProgress> alive(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(344, 136));
  for (QWidget* control :
       std::initializer_list<QWidget*>{window->Progress1, window->SText1, window->BitBtn1, window->BitBtn2})
    EXPECT_TRUE(control->isHidden()) << control->objectName().toStdString();
  window->BitBtn2->show();
  window->BitBtn2->click();
  EXPECT_EQ(window->ModalResult(), 2);
  EXPECT_TRUE(window->isVisible());
  // The close box leaves the window to its caller, who frees it.
  window->close();
  // Lets anything the close posted take effect before the window's state is checked.
  QApplication::processEvents();
  ASSERT_TRUE(alive);
  EXPECT_TRUE(window->isMinimized());
  // Deleting the form also removes its sub-window frame, so the area has no sub-windows left.
  delete window;
  EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST(ScopeWindow, ShowsOnlyItsTwoStaticTextsUntilTheCallerDecides) {
  TestApp();
  TfrmScope scope(nullptr);
  // A child reports isVisible only after its window is shown, so the children are collected after
  // show.
  scope.show();
  QStringList visible;
  for (QWidget* child : scope.findChildren<QWidget*>()) {
    if (child->isVisible()) visible << child->objectName();
  }
  // The order of findChildren is not part of the check, so the names are sorted before comparing.
  visible.sort();
  EXPECT_EQ(visible, (QStringList{QStringLiteral("SText1"), QStringLiteral("SText2")}));
  EXPECT_EQ(scope.SText1->text(), QStringLiteral("bytes received"));
  EXPECT_EQ(scope.SText2->text(), QStringLiteral("total bytes"));
  EXPECT_TRUE(scope.radAll->isChecked());
  EXPECT_TRUE(scope.windowTitle().isEmpty());
  EXPECT_EQ(scope.size(), QSize(375, 127));
}

TEST(AboutWindow, SplashClosesOnceClearsItsEntriesAndFreesItself) {
  TestApp();
  TOpenWindows openWindows;
  // frmAbout is a guarded global (it has isNull); the test keeps its own QPointer to tell a window
  // closed and forgotten from one actually freed.
  frmAbout = new TfrmAbout(nullptr, openWindows);
  QPointer<TfrmAbout> splash = frmAbout;
  // With BitBtn1 hidden and the window shown without a modal loop, this is the splash case.
  splash->BitBtn1->hide();
  splash->show();
  EXPECT_EQ(splash->Label1->text(), QStringLiteral("Version:"));
  EXPECT_EQ(splash->Label3->text(), QStringLiteral("KV527"));
  EXPECT_TRUE(splash->Label4->text().isEmpty());
  EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);

  splash->close();
  EXPECT_TRUE(frmAbout.isNull());  // closed counts as not open, before it is freed
  EXPECT_EQ(openWindows.About, nullptr);
  // Objects freed with deleteLater go only when DeferredDelete events are dispatched; this
  // dispatches them without running an event loop.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(splash.isNull());
}

TEST(AboutWindow, OkInTheModalBoxEndsTheLoopAndClearsTheEntry) {
  TestApp();
  TOpenWindows openWindows;
  openWindows.About = new TfrmAbout(nullptr, openWindows);
  QPointer<TfrmAbout> about = openWindows.About;
  WhenModalOpens([](QWidget* w) { Button(w, "BitBtn1")->click(); });
  // After ShowModal returns, both the entry and the object itself must already be gone.
  about->ShowModal();
  EXPECT_EQ(openWindows.About, nullptr);
  EXPECT_TRUE(about.isNull());
}

TEST(VersionLabel, ShowsTheProgramFilesVersionOrNothing) {
  TestApp();
  QTemporaryDir dir;
  const QByteArray block = EmbeddedVersionBlock();
  QByteArray withoutFileVersion = block;
  // Changing one letter keeps the block's length but makes a lookup for the FileVersion key miss.
  withoutFileVersion.replace("FileVersion", "FileVersioX");
  struct Case {
    const char* name;
    QByteArray program;  // null: the running program itself
    const char* shown;
  };
  // Only the running program shows a version; a file with no block, a block cut 6 bytes short and
  // a block without the key all leave both the label and VersionText empty.
  const Case cases[] = {
      {"ThisProgram", QByteArray(), "4.7.0.0"},
      {"NoVersionInformation",
       "\x7f"
       "ELF and nothing else",
       ""},
      {"CutShort", "prefix" + block.left(block.size() - 6), ""},
      {"NoFileVersionEntry", "prefix" + withoutFileVersion + "suffix", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString file;
    // isNull, not isEmpty, marks the running-program case, so file stays an empty QString there.
    if (!c.program.isNull()) {
      file = dir.filePath(QString::fromLatin1(c.name));
      WriteBytes(file, c.program);
    }
    TOpenWindows openWindows;
    TfrmAbout about(nullptr, openWindows, file);
    EXPECT_EQ(about.Label1->text(), QStringLiteral("Version:"));
    EXPECT_EQ(about.Label2->text(), QString::fromLatin1(c.shown));
    EXPECT_EQ(about.VersionInfo1->VersionText(), QString::fromLatin1(c.shown));
  }
}

TEST(VersionLabel, LinksFollowsDesignModeAndForgetsARemovedLabel) {
  TestApp();
  QWidget window;
  auto* label = new QLabel(QStringLiteral("before"), &window);
  TVersionInfo info(&window, QStringLiteral("/no/such/program"));
  EXPECT_TRUE(info.VersionText().isEmpty());

  // DesignMode is static and shared by every TVersionInfo, so it is turned off right after use to
  // keep it from other tests.
  TVersionInfo::DesignMode = true;
  info.SetFileVersionLabel(label);
  TVersionInfo::DesignMode = false;
  EXPECT_EQ(label->text(), QStringLiteral("#File Version#"));
  info.Loaded();
  // Loaded replaces the design placeholder with the version text, which is empty for a program
  // that does not exist.
  EXPECT_EQ(label->text(), QString());
  EXPECT_EQ(info.FileVersionLabel(), label);

  delete label;
  // Deleting the label clears the link by itself, so Loaded afterwards has no dangling label to
  // write to.
  EXPECT_EQ(info.FileVersionLabel(), nullptr);
  info.Loaded();  // writes nothing, and into nothing

  auto* other = new QLabel(&window);
  info.SetFileVersionLabel(other);
  // opRemove clears the link the same way, without the label being deleted.
  info.Notification(other, TVersionInfo::opRemove);
  EXPECT_EQ(info.FileVersionLabel(), nullptr);
}

// A control's own font named in full is the font the control has on a form, so nothing shows
// otherwise; unnamed, the same font held by a text measured and drawn in it is another spelling of
// it, looked up once more. The form's own sizes of its font fall back on nothing but the form's.
TEST(FormFonts, AControlsOwnFontNamedInFullIsTheFontTheControlHas) {
  TestApp();
  QWidget form;
  form.setFont(FormFont());
  QFont own(QStringLiteral("DejaVu Sans"));
  own.setPixelSize(12);
  auto* label = new QLabel(&form);
  label->setFont(own);
  // The label's font is the set font resolved against the form's font, so it differs from own, and
  // WithFormFallback must produce that same resolved font.
  EXPECT_EQ(WithFormFallback(own), label->font());
  EXPECT_NE(own, label->font());
  label->setFont(FormFont(17));
  // The label's families list holds only the form font's family, with no other family behind it.
  EXPECT_EQ(label->font().families(), QStringList{FormFont().family()});
}

// The pictures the program keeps as pixels are the pixels their SVG draws, each of them.
TEST(ShellPictures, ReadyMadeOnesAreWhatTheirSvgDraws) {
  TestApp();
  // The shell resources must be registered before ":/shell" can be listed.
  InitShellResources();
  const QStringList files = QDir(QStringLiteral(":/shell")).entryList({QStringLiteral("*.svg")});
  // A lower bound keeps an empty listing from letting the loop pass without checking anything.
  ASSERT_GE(files.size(), 13);
  for (const QString& file : files) {
    const QImage drawn = DrawShellSvg(QStringLiteral(":/shell/") + file, QSize());
    ASSERT_FALSE(drawn.isNull()) << file.toStdString();
    // The stored picture is converted to the drawn image's format so the comparison is of pixels;
    // baseName strips the extension to give the picture's name.
    EXPECT_EQ(ShellPicture(QFileInfo(file).baseName()).toImage().convertToFormat(drawn.format()), drawn)
        << file.toStdString();
  }
}
}  // namespace
