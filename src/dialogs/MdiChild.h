#pragma once
// Forms shown as child windows of the main window's MDI area: where a new one comes up, and which
// child is active again once a progress window has gone.
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Where a new child window comes up in the area.
struct MdiPlace {
  enum class Kind { BySystem, Centred, At };
  Kind kind = Kind::BySystem;
  QPoint at;

  // Where the system puts a window it places: the first step of a cascade from the area's top left
  // (a title bar's height down and to the right per step) where no other child sits and the window
  // is wholly inside the area; the top left when there is no such step.
  static MdiPlace BySystem() { return {}; }
  // The middle of the area; its top (left) edge where the window is taller (wider) than the area.
  static MdiPlace Centred() { return {Kind::Centred, {}}; }
  // A place of the window's own, moved back inside the area as far as the window fits there.
  static MdiPlace At(QPoint place) { return {Kind::At, place}; }
};

// Puts `form` into `area` as a child window that frees itself when closed, gives the form (the
// window's client area) `clientSize`, the size it was designed with, moves the window to `place`
// and shows it. A caller that wants another size or place sets the frame's geometry afterwards.
QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, QSize clientSize,
                            MdiPlace place = MdiPlace::BySystem(), Qt::WindowFlags flags = Qt::SubWindow);
// The two halves of ShowMdiChild, for a form that is set up once it is in the area and shows when
// it is ready: AddMdiChild puts it there, sized and placed, still hidden; ShowAddedMdiChild shows it
// as the window the user works in next.
QMdiSubWindow* AddMdiChild(QMdiArea& area, QWidget& form, QSize clientSize,
                           MdiPlace place = MdiPlace::BySystem(), Qt::WindowFlags flags = Qt::SubWindow);
void ShowAddedMdiChild(QMdiSubWindow& window);

// Moves a child window of an area, sized already, to `place`. Every child window that is not made
// through ShowMdiChild (progress and set-up windows) is placed through here.
void PlaceMdiChild(QMdiSubWindow& window, MdiPlace place);

// Puts a window the user asked to see in front of the others and makes it the active one: a child
// window becomes its area's active child, a window of its own the system's active window.
void BringToFront(QWidget& frame);

// The MDI area of the main window that `owner` belongs to, or null.
QMdiArea* MdiAreaOf(QWidget* owner);

// A progress window comes up over the child the user works in and goes again; the commands that
// act on "the active window" (Save, Print, Output Data to Graph) must then find that child active
// again. The area itself activates none once a progress window of its own has gone, and a child
// that leaves makes it activate the one next in its activation order. Made when a progress window
// comes up, GiveBack() once it has gone makes the child that was current then the active one
// again; nothing happens when that child has gone meanwhile.
class MdiActivation {
 public:
  explicit MdiActivation(QMdiArea* area);
  void GiveBack() const;
  // For a progress window that is itself a child of the area: it leaves the area first, since the
  // area activates another child as a window leaves, and the one the user worked in must have the
  // last word.
  void GiveBackAfterLeaving(QMdiSubWindow& progress) const;

 private:
  QPointer<QMdiArea> area_;
  QPointer<QMdiSubWindow> current_;
};
