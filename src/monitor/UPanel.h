#pragma once
// The panel window: a picture of the meter's front whose display the panel model draws, and whose
// keys send key frames to the meter over the main window's port. It has no title bar, is dragged
// by its picture, and leaves the main window's MDI area for a normal or a stay-on-top window.
#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "MonitorServices.h"
#include "PanelArt.h"
#include "PanelModel.h"
#include "SharedRecords.h"

class QMdiArea;

// A key of the meter's front: transparent over the picture, with a hand cursor. Click is the left
// button released over the key; MouseDown and MouseUp come for any button.
class TPanelKey : public QWidget {
 public:
  explicit TPanelKey(QWidget* parent);
  std::function<void()> OnClick;
  std::function<void(Qt::MouseButton)> OnMouseDown;
  std::function<void(Qt::MouseButton)> OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TfrmPanel : public QWidget {
  Q_OBJECT

 public:
  enum class TWindowKind { MdiChild, Normal, StayOnTop };

  // `owner` is the main window: it keeps the panel when the panel leaves the MDI area.
  TfrmPanel(const MonitorServices& services, QWidget* owner);
  ~TfrmPanel() override;

  // The size of the meter's front as designed; the window is never sized otherwise.
  static const QSize kClientSize;

  // Puts the panel into the MDI area as a child without a title bar, at the area's top left.
  void ShowInMdiArea(QMdiArea& area);
  // The window that holds the panel: its MDI subwindow, or the panel itself.
  QWidget* Frame() const;
  TWindowKind WindowKind() const;
  // Back from minimised (View > Control Panel on an open panel).
  void Restore();

  // Asks the link to send one key frame; false when there is no connection (the user is told) or
  // the port could not be had.
  bool SendKey(char letter);

  void DrawMain(const MainDigitIndexes& digits);
  void DrawSub(const SubDigitIndexes& digits);
  // Shows what the panel model says changed.
  void Apply(const TPanelView& view);

  // Event handlers, named as the program names them.
  void btnRELClick();
  void btnHOLDClick();
  void btnTTClick();
  void btnCFClick();
  void btnMMAMouseDown();
  void btnMMAMouseUp();
  void btnCloseClick();
  void Stayontop1Click();

  QLabel* Image1 = nullptr;
  TPanelKey* btnClose = nullptr;
  TPanelKey* btnMMA = nullptr;
  TPanelKey* btnREL = nullptr;
  TPanelKey* btnHOLD = nullptr;
  TPanelKey* btnTT = nullptr;
  TPanelKey* btnCF = nullptr;
  QLabel* lblnolink = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* Stayontop1 = nullptr;

  // The displays: MainD[0] is the sign position MainD1, SubD[0] is SubD1.
  std::array<QLabel*, 5> MainD{};
  std::array<QLabel*, 4> SubD{};
  QLabel* imgPoint = nullptr;
  QLabel* imgPoint2 = nullptr;
  QLabel* imgMAX = nullptr;
  QLabel* imgMIN = nullptr;
  QLabel* imgHOLD = nullptr;
  QLabel* imgRH = nullptr;
  QLabel* imgtD = nullptr;
  QLabel* imgC = nullptr;
  QLabel* imgF = nullptr;
  QLabel* imgC2 = nullptr;
  QLabel* imgF2 = nullptr;
  QLabel* imgAutoOff = nullptr;
  QLabel* imglbt = nullptr;
  QLabel* imgREC = nullptr;
  QLabel* imgSubPoint = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* Picture(const QRect& place, const QPixmap& picture, bool shown);
  TPanelKey* Key(PanelArt::KeyCap cap, const QString& hint);
  void ShowIndicator(PanelArt::Indicator which, bool shown);
  void BecomeWindow(bool stayOnTop);
  void FormClose();

  std::array<QLabel*, PanelArt::kIndicatorCount> indicators_{};  // by PanelArt::Indicator
  MonitorServices services_;
  TSharedRecords& records_;
  QPointer<QWidget> owner_;
  QPointer<QMdiSubWindow> sub_;
  TDateTime MmaPressTime = 0;  // time of day of the MAX/MIN key's press
  bool dragging_ = false;
  QPoint dragStartGlobal_;
  QPoint dragStartFrame_;
};
