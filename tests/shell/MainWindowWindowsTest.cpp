// The windows in the main window's client area as the user meets them: where each window the
// program makes comes up, in a client area of the designed size, a small one and a large one; and
// which child is active once a progress window has gone, so that Save, Print and Output Data to
// Graph still act on the window the user worked in.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <vector>

#include "GraphFile.h"
#include "MainWindowOnFakePorts.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "QtPrinters.h"
#include "StringGrid.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UInfo.h"
#include "UList.h"
#include "UOpenSave.h"
#include "UPanel.h"
#include "UProgress.h"
#include "UScope.h"
#include "USetup.h"

namespace {

const QString kCollection = QStringLiteral(KV527_TEST_DATA "/memory/three-sets.REC");
const QString kList = QStringLiteral(KV527_TEST_DATA "/text/list_rows.txt");

using Step = std::function<void(QWidget*)>;

Step Choose(int result) {
  return [result](QWidget* modal) {
    auto* choice = qobject_cast<TfrmOpenSave*>(modal);
    ASSERT_NE(choice, nullptr);
    (result == 1   ? choice->btnOpenSets
     : result == 7 ? choice->btnOpenSingleSet
                   : choice->btnOpenGraph)
        ->click();
  };
}
Step File(const QString& path) {
  return [path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    WaitUntilListed(*dialog);
    // Typed, as the user would: selectFile() clears the selection a former use left, but leaves
    // alone the name edit that has the focus.
    dialog->selectFile(path);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  };
}
Step AllRows() {
  return [](QWidget* modal) {
    auto* scope = qobject_cast<TfrmScope*>(modal);
    ASSERT_NE(scope, nullptr);
    scope->BitBtn1->click();
  };
}

class MainWindowWindows : public MainWindowOnFakePorts {
 protected:
  MainWindowWindows() { Start("", false); }

  QMdiArea& Area() const { return *main->MdiClient; }
  QMdiSubWindow* Current() const { return Area().currentSubWindow(); }
  static QMdiSubWindow* FrameOf(QWidget* form) {
    return form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
  }
  // The main window resized so that its client area is `area` big.
  void SetClientArea(QSize area) {
    main->resize(main->size() + area - Area().size());
    QApplication::processEvents();
    ASSERT_EQ(Area().size(), area);
  }
  QMdiSubWindow* Newest() const {
    const QList<QMdiSubWindow*> windows = Area().subWindowList(QMdiArea::CreationOrder);
    return windows.isEmpty() ? nullptr : windows.last();
  }
  void Open(int choice, const QString& path) {
    AnswerModals({Choose(choice), File(path)});
    main->Open1->trigger();
  }
  QString Path(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
};

// Wholly inside the client area where it fits; at the area's edge on an axis where it does not.
::testing::AssertionResult Inside(const QRect& window, const QSize& area) {
  const bool xFits = window.width() <= area.width();
  const bool yFits = window.height() <= area.height();
  const bool xOk = xFits ? window.left() >= 0 && window.right() < area.width() : window.left() == 0;
  const bool yOk = yFits ? window.top() >= 0 && window.bottom() < area.height() : window.top() == 0;
  if (xOk && yOk) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << window.x() << ',' << window.y() << ' ' << window.width() << " x "
                                       << window.height() << " in " << area.width() << " x " << area.height();
}

}  // namespace

// Every window the program makes in the client area, in an area of the main window's designed
// size (857 x 704 restored), a small one and a large one. The panel keeps the top left; windows
// placed by the system cascade from the top left a title bar apart and stay wholly inside; the
// graph windows keep their designed place where it is inside; the data-logger window fills the
// area; the set-up, progress and information windows are centred.
TEST_F(MainWindowWindows, EveryWindowComesUpInsideTheClientArea) {
  StoreGraphFile(*records.OpenWindows.RealTimeGraph->PESGraph1, Path(QStringLiteral("chart.ghf")));
  enum Rule { TopLeft, Designed, BySystem, Centred, Maximized };
  struct Window {
    const char* name;
    Rule rule;
    std::function<QMdiSubWindow*()> make;
  };
  // Closes a window of the View menu and has the menu make it again.
  auto again = [this](auto* const& window, QAction* item) {
    return [this, &window, item] {
      FrameOf(window)->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      item->trigger();
      return FrameOf(window);
    };
  };
  TOpenWindows& open = records.OpenWindows;
  const std::vector<Window> windows = {
      {"panel (View > Control Panel)", TopLeft, again(open.Panel, main->ControlPanel1)},
      {"real-time graph (View > Real Time Graph)", Designed, again(open.RealTimeGraph, main->RealTimeGraph1)},
      {"real-time list (View > Real Time List)", BySystem, again(open.RealTimeList, main->RealTimeList1)},
      {"list from a text file", BySystem,
       [&] {
         Open(7, kList);
         return Newest();
       }},
      {"second list from a text file", BySystem,
       [&] {
         Open(7, kList);
         return Newest();
       }},
      {"graph from a list", Designed,
       [&] {
         main->btnToGraph->click();
         return Newest();
       }},
      {"graph from a graph file", Designed,
       [&] {
         Open(9, Path(QStringLiteral("chart.ghf")));
         return Newest();
       }},
      {"set-up window", Centred,
       [&] {
         main->Setup1Click();
         return static_cast<QMdiSubWindow*>(frmSetup.data());
       }},
      {"progress window", Centred, [&] { return new TfrmProgress(&Area()); }},
      {"information window", Centred, [&] { return new TfrmInfo(&Area()); }},
      {"data-logger window", Maximized,
       [&] {
         Open(1, kCollection);
         return FrameOf(records.OpenWindows.DataLogger);
       }},
  };

  for (const QSize area : {QSize(857, 629), QSize(680, 360), QSize(1400, 900)}) {
    SCOPED_TRACE(testing::PrintToString(area));
    ASSERT_NO_FATAL_FAILURE(SetClientArea(area));
    std::vector<QMdiSubWindow*> made;
    for (const Window& w : windows) {
      SCOPED_TRACE(w.name);
      QMdiSubWindow* frame = w.make();
      ASSERT_NE(frame, nullptr);
      made.push_back(frame);
      const QRect place = frame->geometry();
      switch (w.rule) {
        case TopLeft:
          EXPECT_EQ(place.topLeft(), QPoint(0, 0));
          break;
        case Designed:
          EXPECT_TRUE(Inside(place, area));
          if (QRect(QPoint(0, 0), area).contains(QRect(TfrmGraph::kDesignedPlace, place.size()))) {
            EXPECT_EQ(place.topLeft(), TfrmGraph::kDesignedPlace);
          }
          break;
        case BySystem: {
          EXPECT_TRUE(Inside(place, area));
          // A title bar apart from the top left, down the diagonal, and never on another window
          // unless there is no room left to step down to.
          const int step = frame->contentsMargins().top();
          ASSERT_GT(step, 0);
          EXPECT_EQ(place.x(), place.y());
          EXPECT_EQ(place.x() % step, 0);
          for (QMdiSubWindow* other : Area().subWindowList()) {
            if (other != frame && other->isVisible() && !other->isMaximized() &&
                place.topLeft() != QPoint(0, 0)) {
              EXPECT_NE(other->pos(), place.topLeft()) << qPrintable(other->windowTitle());
            }
          }
          break;
        }
        case Centred:
          EXPECT_TRUE(Inside(place, area));
          if (place.width() <= area.width()) {
            EXPECT_LE(std::abs(2 * place.x() + place.width() - area.width()), 1);
          }
          if (place.height() <= area.height()) {
            EXPECT_LE(std::abs(2 * place.y() + place.height() - area.height()), 1);
          }
          break;
        case Maximized:
          EXPECT_TRUE(frame->isMaximized());
          // As big as the area, unless its controls need more room.
          EXPECT_EQ(place, QRect(QPoint(0, 0), area.expandedTo(frame->minimumSizeHint())));
          break;
      }
    }
    // Back to the start for the next size: only the first show's windows remain.
    for (QMdiSubWindow* frame : made)
      if (frame && frame->widget() != records.OpenWindows.Panel &&
          frame->widget() != records.OpenWindows.RealTimeGraph &&
          frame->widget() != records.OpenWindows.RealTimeList)
        delete frame;
    QApplication::processEvents();
  }
  EXPECT_TRUE(boxes.Errors.isEmpty()) << qPrintable(boxes.Errors.join("; "));
}

// A progress window comes and goes; the window the user worked in is the active one afterwards
// (or the window the command made), so that File > Save, Print and Output Data to Graph act on it.
TEST_F(MainWindowWindows, TheActiveWindowIsActiveAgainAfterEachProgressWindow) {
  auto activate = [this](QWidget* form) {
    Area().setActiveSubWindow(FrameOf(form));
    return FrameOf(form);
  };
  struct Command {
    const char* name;
    // Makes ready and gives the window that must be active afterwards; null: the newest window.
    std::function<QMdiSubWindow*()> before;
    std::function<void()> run;
  };
  const std::vector<Command> commands = {
      {"graph saved as text (Saving Progress)", [&] { return activate(records.OpenWindows.RealTimeGraph); },
       [&] {
         AnswerModals({File(Path(QStringLiteral("graph.txt"))), AllRows()});
         main->Save1->trigger();
       }},
      {"list saved as text (Saving Progress)", [&] { return activate(records.OpenWindows.RealTimeList); },
       [&] {
         AnswerModals({File(Path(QStringLiteral("list.txt"))), AllRows()});
         main->SpeedButton2->click();
       }},
      {"list printed (Print Progress)", [&] { return activate(records.OpenWindows.RealTimeList); },
       [&] {
         AnswerModals({AllRows(), File(Path(QStringLiteral("list.pdf")))});
         main->Print1->trigger();
       }},
      {"text file opened into a list", [] { return nullptr; }, [&] { Open(7, kList); }},
      {"list turned into a graph (Graphing Progress)", [] { return nullptr; },
       [&] { main->btnToGraph->click(); }},
      {"collection opened (decoding data)", [] { return nullptr; }, [&] { Open(1, kCollection); }},
      {"another set shown (decoding data)", [&] { return activate(records.OpenWindows.DataLogger); },
       [&] {
         records.OpenWindows.DataLogger->Grid2->SetRow(2);
         records.OpenWindows.DataLogger->Grid2Click();
       }},
      {"data-logger graph saved as text (Saving Progress)",
       [&] { return activate(records.OpenWindows.DataLogger); },
       [&] {
         AnswerModals({Choose(9), File(Path(QStringLiteral("logger.txt"))), AllRows()});
         main->Save1->trigger();
       }},
      {"set-up step shown (Information)",
       [&] {
         main->Setup1Click();
         return static_cast<QMdiSubWindow*>(frmSetup.data());
       },
       [&] { delete new TfrmInfo(&Area()); }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    QMdiSubWindow* expected = c.before();
    const int windows = Area().subWindowList().size();
    c.run();
    if (!expected) {
      ASSERT_EQ(Area().subWindowList().size(), windows + 1);
      expected = Newest();
    }
    EXPECT_EQ(Current(), expected) << qPrintable(Current() ? Current()->windowTitle()
                                                           : QStringLiteral("none"));
  }
  // None of it took the maximized state from the data-logger window.
  EXPECT_TRUE(FrameOf(records.OpenWindows.DataLogger)->isMaximized());
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("graph.txt"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("logger.txt"))));
  EXPECT_TRUE(boxes.Errors.isEmpty()) << qPrintable(boxes.Errors.join("; "));
}

namespace {
// The windows of the area from the bottom of the stack up, by caption: what a failure shows.
QString Names(const QList<QMdiSubWindow*>& windows) {
  QStringList names;
  for (QMdiSubWindow* w : windows)
    names << (w ? QFileInfo(w->windowTitle()).fileName() : QStringLiteral("-"));
  return names.join(QStringLiteral(" < "));
}
}  // namespace

// A command whose purpose is to show the data-logger window (a collection opened, Data Logger)
// makes it the active window, in front, also where a graph window stood in front of it; File >
// Save then offers the data-logger window's choices.
TEST_F(MainWindowWindows, TheDataLoggerWindowComesToTheFrontWhenACommandShowsIt) {
  StoreGraphFile(*records.OpenWindows.RealTimeGraph->PESGraph1, Path(QStringLiteral("chart.ghf")));
  Open(1, kCollection);
  QMdiSubWindow* logger = FrameOf(records.OpenWindows.DataLogger);
  ASSERT_TRUE(logger->isMaximized());
  struct Command {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Command> commands = {
      {"collection opened", [&] { Open(1, kCollection); }},
      // No meter here: the window is shown, then the message says why nothing is downloaded.
      {"Data Logger", [&] { main->DataLogger1->trigger(); }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    Open(9, Path(QStringLiteral("chart.ghf")));
    QMdiSubWindow* graph = Newest();
    ASSERT_EQ(Current(), graph);
    QList<QMdiSubWindow*> expected = Area().subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(expected.last(), graph);
    expected.removeAll(logger);
    expected.append(logger);

    c.run();
    EXPECT_EQ(Current(), logger) << qPrintable(Current() ? Current()->windowTitle() : QStringLiteral("none"));
    const QList<QMdiSubWindow*> stack = Area().subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack, expected) << qPrintable(Names(stack));
    EXPECT_TRUE(logger->isMaximized());

    QString offered;
    AnswerModals({[&offered](QWidget* modal) {
      auto* choice = qobject_cast<TfrmOpenSave*>(modal);
      ASSERT_NE(choice, nullptr) << modal->metaObject()->className();
      offered = choice->windowTitle();
      choice->Button1->click();
    }});
    main->Save1->trigger();
    EXPECT_EQ(offered.toStdString(), "Save File");
  }
  EXPECT_EQ(boxes.Messages, QStringList(QStringLiteral("No thermometer is connected !")));
  EXPECT_TRUE(boxes.Errors.isEmpty()) << qPrintable(boxes.Errors.join("; "));
}

// View > Control Panel, Real Time Graph and Real Time List are there to show their window: open
// but covered (by the maximized data-logger window and a graph window over it), or minimised, it
// comes to the front as the active child; the data-logger window stays maximized behind it. The
// panel taken out of the main window becomes the active window.
TEST_F(MainWindowWindows, ViewCommandsBringTheirWindowToTheFrontAsTheActiveOne) {
  StoreGraphFile(*records.OpenWindows.RealTimeGraph->PESGraph1, Path(QStringLiteral("chart.ghf")));
  Open(1, kCollection);
  QMdiSubWindow* logger = FrameOf(records.OpenWindows.DataLogger);
  ASSERT_TRUE(logger->isMaximized());
  Open(9, Path(QStringLiteral("chart.ghf")));
  QMdiSubWindow* graphFile = Newest();
  const struct {
    const char* name;
    QAction* item;
    std::function<QWidget*()> frame;
  } views[] = {
      {"panel", main->ControlPanel1, [this] { return records.OpenWindows.Panel->Frame(); }},
      {"real-time graph", main->RealTimeGraph1,
       [this] { return records.OpenWindows.RealTimeGraph->Frame(); }},
      {"real-time list", main->RealTimeList1, [this] { return records.OpenWindows.RealTimeList->Frame(); }},
  };
  for (const auto& view : views) {
    for (const bool minimised : {false, true}) {
      SCOPED_TRACE(std::string(view.name) + (minimised ? ", minimised" : ", covered"));
      auto* window = qobject_cast<QMdiSubWindow*>(view.frame());
      ASSERT_NE(window, nullptr);
      if (minimised) window->showMinimized();
      Area().setActiveSubWindow(logger);
      Area().setActiveSubWindow(graphFile);
      ASSERT_EQ(Area().subWindowList(QMdiArea::StackingOrder).last(), graphFile);

      view.item->trigger();
      EXPECT_EQ(view.frame(), window) << "the open window is shown, not made again";
      const QList<QMdiSubWindow*> stack = Area().subWindowList(QMdiArea::StackingOrder);
      EXPECT_EQ(stack.last(), window) << qPrintable(Names(stack));
      EXPECT_EQ(Current(), window) << qPrintable(Current() ? Current()->windowTitle()
                                                           : QStringLiteral("none"));
      EXPECT_FALSE(window->isMinimized());
      EXPECT_TRUE(logger->isMaximized());
    }
  }

  records.OpenWindows.Panel->Stayontop1Click();
  QWidget* panel = records.OpenWindows.Panel->Frame();
  ASSERT_TRUE(panel->isWindow());
  QApplication::setActiveWindow(main.get());
  ASSERT_EQ(QApplication::activeWindow(), main.get());
  main->ControlPanel1->trigger();
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), panel);
  EXPECT_TRUE(boxes.Errors.isEmpty()) << qPrintable(boxes.Errors.join("; "));
}

// With the data-logger window maximized, windows are made, saved, printed, chosen and closed: a
// window the user did not ask for keeps its place in the stacking order, and only the window made
// active comes forward. The panel (the area's first child) stays under the data-logger window.
TEST_F(MainWindowWindows, OnlyTheWindowMadeActiveComesForward) {
  Open(1, kCollection);
  Open(7, kList);
  QMdiSubWindow* list = Newest();
  main->btnToGraph->click();
  QMdiSubWindow* graph = Newest();
  ASSERT_NE(graph, list);
  QMdiSubWindow* logger = FrameOf(records.OpenWindows.DataLogger);
  auto choose = [this](QMdiSubWindow* window) {
    Area().setActiveSubWindow(window);
    return window;
  };
  struct Step {
    const char* name;
    // Does what the user does; gives the window the user made active (it comes forward), or null.
    std::function<QMdiSubWindow*()> run;
    // The window that is active afterwards.
    QMdiSubWindow* active;
  };
  const std::vector<Step> steps = {
      {"graph saved as text (Saving Progress)",
       [&]() -> QMdiSubWindow* {
         AnswerModals({File(Path(QStringLiteral("graph.txt"))), AllRows()});
         main->Save1->trigger();
         return nullptr;
       },
       graph},
      {"list chosen and saved as text (Saving Progress)",
       [&] {
         QMdiSubWindow* chosen = choose(list);
         AnswerModals({File(Path(QStringLiteral("list.txt"))), AllRows()});
         main->Save1->trigger();
         return chosen;
       },
       list},
      {"list printed (Print Progress)",
       [&]() -> QMdiSubWindow* {
         AnswerModals({AllRows(), File(Path(QStringLiteral("list.pdf")))});
         main->Print1->trigger();
         return nullptr;
       },
       list},
      {"graph chosen and closed by its close box",
       [&] {
         QMdiSubWindow* chosen = choose(graph);
         graph->close();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         return chosen;
       },
       list},
      {"data-logger window chosen and another set shown (decoding data)",
       [&] {
         QMdiSubWindow* chosen = choose(logger);
         records.OpenWindows.DataLogger->Grid2->SetRow(2);
         records.OpenWindows.DataLogger->Grid2Click();
         return chosen;
       },
       logger},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    std::vector<QPointer<QMdiSubWindow>> before;
    for (QMdiSubWindow* w : Area().subWindowList(QMdiArea::StackingOrder)) before.emplace_back(w);
    // A window closed in the step has gone from the stack.
    const QPointer<QMdiSubWindow> asked = s.run();
    QList<QMdiSubWindow*> expected;
    for (const QPointer<QMdiSubWindow>& w : before)
      if (w && w != asked) expected.append(w);
    if (asked) expected.append(asked);
    const QList<QMdiSubWindow*> stack = Area().subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack, expected) << qPrintable(Names(stack)) << "\n instead of " << qPrintable(Names(expected));
    EXPECT_EQ(Current(), s.active) << qPrintable(Current() ? Current()->windowTitle()
                                                           : QStringLiteral("none"));
  }
  EXPECT_TRUE(logger->isMaximized());
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("graph.txt"))));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("list.txt"))));
  EXPECT_TRUE(boxes.Errors.isEmpty()) << qPrintable(boxes.Errors.join("; "));
}
