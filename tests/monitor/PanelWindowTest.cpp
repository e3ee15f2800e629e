// The panel window offscreen: its place and frame, dragging by the picture, the stay-on-top menu's
// three window states, closing, View > Control Panel, the "No Connection" label.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>

#include "ModalForm.h"
#include "MonitorFixture.h"

namespace {

class PanelWindowTest : public MonitorTest {
 protected:
  PanelWindowTest() { monitor.CreatePanel(); }

  // A press at `at` on the front picture, a move by `by`, a release, with `button`.
  void Drag(Qt::MouseButton button, QPoint at, QPoint by) {
    QLabel* picture = Panel()->Image1;
    const QPoint global = picture->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &press);
    QMouseEvent move(QEvent::MouseMove, at + by, global + by, Qt::NoButton, button, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, at + by, global + by, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &release);
  }

  static void FinishDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  int PanelsInArea() const {
    int n = 0;
    for (QMdiSubWindow* sub : mdi.subWindowList()) n += qobject_cast<TfrmPanel*>(sub->widget()) != nullptr;
    return n;
  }
};

TEST_F(PanelWindowTest, StartsAsAnMdiChildWithoutTitleBarAtTheTopLeft) {
  TfrmPanel* p = Panel();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->metaObject()->className(), "TfrmPanel");
  EXPECT_EQ(p->windowTitle(), "PANEL");
  EXPECT_EQ(p->WindowKind(), TfrmPanel::TWindowKind::MdiChild);
  auto* sub = qobject_cast<QMdiSubWindow*>(p->Frame());
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(sub->pos(), QPoint(0, 0));
  EXPECT_EQ(p->size(), QSize(189, 528));
  EXPECT_EQ(monitor.PanelWidth(), 189);
  EXPECT_EQ(sub->size(), QSize(189, 528));
  EXPECT_TRUE(p->lblnolink->isHidden());
  EXPECT_TRUE(p->Stayontop1->isChecked());
  EXPECT_EQ(p->btnClose->toolTip(), "Close PANEL");
}

TEST_F(PanelWindowTest, LeftButtonDragsTheWindowRightButtonDoesNot) {
  QWidget* frame = Panel()->Frame();
  frame->move(10, 20);
  Drag(Qt::RightButton, QPoint(90, 450), QPoint(60, 30));
  EXPECT_EQ(frame->pos(), QPoint(10, 20));
  Drag(Qt::LeftButton, QPoint(90, 450), QPoint(60, 30));
  EXPECT_EQ(frame->pos(), QPoint(70, 50));
  // The display is part of the picture: a press on a digit drags as well.
  Drag(Qt::LeftButton, Panel()->MainD[2]->geometry().center(), QPoint(-20, -10));
  EXPECT_EQ(frame->pos(), QPoint(50, 40));
}

TEST_F(PanelWindowTest, StayOnTopItemWalksThroughTheThreeWindowStates) {
  TfrmPanel* p = Panel();
  Show(LiveFrame(0x00, 0, 456, 234, 112));

  p->Stayontop1->trigger();  // as the user picks it from the popup menu
  FinishDeletes();
  EXPECT_EQ(p->WindowKind(), TfrmPanel::TWindowKind::Normal);
  EXPECT_FALSE(p->Stayontop1->isChecked());
  EXPECT_TRUE(p->isWindow());
  EXPECT_EQ(p->Frame(), p);
  EXPECT_TRUE(p->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_FALSE(p->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(p->parentWidget(), mdi.window());  // still owned by the main window
  EXPECT_EQ(PanelsInArea(), 0);
  EXPECT_TRUE(mdi.subWindowList().isEmpty());

  p->Stayontop1->trigger();
  EXPECT_EQ(p->WindowKind(), TfrmPanel::TWindowKind::StayOnTop);
  EXPECT_TRUE(p->Stayontop1->isChecked());
  EXPECT_TRUE(p->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(p->isHidden());

  p->Stayontop1->trigger();
  EXPECT_EQ(p->WindowKind(), TfrmPanel::TWindowKind::Normal);
  EXPECT_FALSE(p->windowFlags() & Qt::WindowStaysOnTopHint);

  // The same window all along, its display kept, still known to the program and still live.
  EXPECT_EQ(Panel(), p);
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 4, 5, 6}));
  Show(LiveFrame(0x00, 0, 789, 234, 112));
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, 7, 8, 9}));
}

TEST_F(PanelWindowTest, CloseKeyClosesTheWindowInEitherState) {
  QTest::mouseClick(Panel()->btnClose, Qt::LeftButton);
  FinishDeletes();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_FALSE(main.ControlPanelChecked);
  EXPECT_TRUE(mdi.subWindowList().isEmpty());
  monitor.flashTimerTimer();  // nothing left to draw on
  monitor.SetNoLinkLabelVisible(true);
  Show(LiveFrame(0x03, 0x01, 456, 234, 112));

  monitor.ControlPanel1Click();
  Panel()->Stayontop1Click();
  QPointer<TfrmPanel> window = Panel();
  QTest::mouseClick(Panel()->btnClose, Qt::LeftButton);
  FinishDeletes();
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_TRUE(window.isNull());
  EXPECT_FALSE(main.ControlPanelChecked);
}

TEST_F(PanelWindowTest, ControlPanelRestoresAnOpenPanelOrMakesOneAndAsksForTheVersion) {
  TfrmPanel* p = Panel();
  p->Frame()->showMinimized();
  monitor.ControlPanel1Click();
  monitor.ControlPanel1Click();
  EXPECT_EQ(Panel(), p);
  EXPECT_FALSE(p->Frame()->isMinimized());
  EXPECT_EQ(PanelsInArea(), 1);
  EXPECT_TRUE(meter.Writes().empty());

  QPointer<TfrmPanel> old = p;
  p->Frame()->move(200, 100);
  p->Frame()->close();
  FinishDeletes();
  EXPECT_TRUE(old.isNull());
  monitor.ControlPanel1Click();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Panel()->Frame()->pos(), QPoint(0, 0));
  EXPECT_TRUE(main.ControlPanelChecked);
  // "733" is not the model: the configured one stands in, and the version is asked for again.
  ASSERT_EQ(meter.Writes().size(), 1u);
  EXPECT_EQ(ToHex(meter.Writes()[0]), ToHex(CommandBytes('V')));
  EXPECT_EQ(PanelsInArea(), 1);
}

TEST_F(PanelWindowTest, NoConnectionLabelAndBlankedDisplays) {
  monitor.SetNoLinkLabelVisible(true);
  QLabel* label = Panel()->lblnolink;
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text(), "No Connection");
  // Red, 17 pixels in the dialog font, at its place, and wide and tall enough for all of the text.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
  EXPECT_EQ(label->font().family(), FormFont().family());
  EXPECT_EQ(label->font().pixelSize(), 17);
  EXPECT_FALSE(label->font().bold());
  EXPECT_EQ(label->pos(), QPoint(36, 5));
  const QSize text = label->fontMetrics().size(0, label->text());
  EXPECT_GE(label->width(), std::max(109, text.width()));
  EXPECT_GE(label->height(), std::max(20, text.height()));
  EXPECT_LE(label->geometry().right(), Panel()->width());
  monitor.SetNoLinkLabelVisible(false);
  EXPECT_TRUE(Panel()->lblnolink->isHidden());

  Show(LiveFrame(0x00, 0, 456, 234, 112));
  monitor.BlankDisplays();
  EXPECT_EQ(MainShown(), (std::array<int, 5>{B, B, B, B, B}));
  EXPECT_EQ(SubShown(), (std::array<int, 4>{B, B, B, B}));
}

}  // namespace
