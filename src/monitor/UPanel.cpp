/*
 * Builds the meter's front as one picture (Image1) with digit and indicator labels and transparent
 * keys stacked over it, and keeps the display current through Apply, which takes the panel model's
 * changes. Key presses reach the meter through SendKey, which hands the letter to SendPanelKey
 * with the services' link. The panel starts as a frameless MDI child; the Stay on top menu command
 * turns it into a window of its own under the owner, after which Frame is the panel itself.
 * Closing and destruction both clear the panel's entry in the shared open-windows record.
 */
#include "UPanel.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWindow>
#include <cmath>

#include "Clock.h"
#include "ComPort.h"
#include "Errors.h"
#include "MdiChild.h"
#include "ModalForm.h"
#include "PanelArt.h"
#include "PanelHost.h"
#include "PanelKeyExchange.h"
#include "ShowMessage.h"

namespace {
using PanelArt::Indicator;

const char* const kNoConnection = "No Connection";

// Keeps only the part after the whole number: 45000.75 gives 0.75, so the whole part is dropped
// from both times the MAX/MIN key compares.
double TimeOfDay(TDateTime t) { return t - std::floor(t); }
}  // namespace

const QSize TfrmPanel::kClientSize(189, 528);

TPanelKey::TPanelKey(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::PointingHandCursor);
  // No background of its own is painted, so the front's picture shows through the key.
  setAttribute(Qt::WA_NoSystemBackground);
}

void TPanelKey::mousePressEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  // Accepted, the press stays with the key instead of passing on to the panel under it.
  event->accept();
  Guarded([&] {
    if (OnMouseDown) OnMouseDown(button);
  });
}

void TPanelKey::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::MouseButton button = event->button();
  // Taken at the release: a press dragged off the key before release is no click, though OnMouseUp
  // still comes.
  const bool inside = rect().contains(event->pos());
  event->accept();
  Guarded([&] {
    if (OnMouseUp) OnMouseUp(button);
    if (button == Qt::LeftButton && inside && OnClick) OnClick();
  });
}

TfrmPanel::TfrmPanel(const MonitorServices& services, QWidget* owner)
    : QWidget(owner), services_(services), records_(services.Records), owner_(owner) {
  setWindowTitle(QStringLiteral("PANEL"));
  setFixedSize(kClientSize);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  Image1 = new QLabel(this);
  Image1->setGeometry(0, 0, PanelArt::kFrontWidth, PanelArt::kFrontHeight);
  Image1->setPixmap(PanelArt::Front());
  Image1->setAttribute(Qt::WA_OpaquePaintEvent);
  // The front's mouse events go to eventFilter, which drags the panel with them.
  Image1->installEventFilter(this);

  // The display starts blank, as the decoders find it: digits blank, points lit, indicators off.
  const TLcdImages& lcd = records_.LcdImages;
  // Widgets made later lie above earlier ones, so these pictures cover Image1, and the keys made
  // after them cover the pictures.
  for (int i = 0; i < 5; ++i)
    MainD[i] = Picture(PanelArt::MainDigitPlace(i), lcd.MainDigits[kLcdBlank], true);
  for (int i = 0; i < 4; ++i) SubD[i] = Picture(PanelArt::SubDigitPlace(i), lcd.SubDigits[kLcdBlank], true);
  imgPoint = Picture(PanelArt::MainPointPlace(), PanelArt::MainPointPicture(), true);
  imgPoint2 = Picture(PanelArt::SubPointPlace(), PanelArt::SubPointPicture(), true);
  // The indicators start off; each gets its picture the first time it lights (ShowIndicator).
  auto indicator = [this](Indicator which) {
    QLabel* picture = Picture(PanelArt::IndicatorPlace(which), QPixmap(), false);
    // Stored by the indicator's number, the order in which Apply walks view.Indicators.
    indicators_[static_cast<size_t>(which)] = picture;
    return picture;
  };
  imgMAX = indicator(Indicator::MAX);
  imgMIN = indicator(Indicator::MIN);
  imgHOLD = indicator(Indicator::HOLD);
  imgRH = indicator(Indicator::RH);
  imgtD = indicator(Indicator::tD);
  imgC = indicator(Indicator::C);
  imgF = indicator(Indicator::F);
  imgC2 = indicator(Indicator::C2);
  imgF2 = indicator(Indicator::F2);
  imgAutoOff = indicator(Indicator::AutoOff);
  imglbt = indicator(Indicator::lbt);
  imgREC = indicator(Indicator::REC);
  imgSubPoint = indicator(Indicator::SubPoint);

  using PanelArt::KeyCap;
  btnClose = Key(KeyCap::Power, QStringLiteral("Close PANEL"));
  btnMMA = Key(KeyCap::MaxMin,
               QStringLiteral("single click to change AVG/MAX/MIN mode, mouse down 2 seconds  to cancel ."));
  btnREL = Key(KeyCap::REL, QString());
  btnHOLD = Key(KeyCap::HOLD, QString());
  btnTT = Key(KeyCap::TT, QString());
  btnCF = Key(KeyCap::CF, QString());
  btnClose->OnClick = [this] { btnCloseClick(); };
  btnREL->OnClick = [this] { btnRELClick(); };
  btnHOLD->OnClick = [this] { btnHOLDClick(); };
  btnTT->OnClick = [this] { btnTTClick(); };
  btnCF->OnClick = [this] { btnCFClick(); };
  // Only the MAX/MIN key works on press and release instead of click, because both times decide
  // the letter it sends.
  btnMMA->OnMouseDown = [this](Qt::MouseButton) { btnMMAMouseDown(); };
  btnMMA->OnMouseUp = [this](Qt::MouseButton) { btnMMAMouseUp(); };

  lblnolink = new QLabel(QString::fromLatin1(kNoConnection), this);
  lblnolink->setAlignment(Qt::AlignCenter);
  lblnolink->setFont(FormFont(17));
  QPalette red = lblnolink->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  lblnolink->setPalette(red);
  // The label fits its text, as the form's labels do: the font that stands in for the designed one
  // runs wider than the designed 109 pixels, and a cut-off message would be no message.
  lblnolink->setGeometry(QRect(QPoint(36, 5), lblnolink->sizeHint().expandedTo(QSize(109, 20))));
  // Clicks fall through the message to whatever lies beneath it.
  lblnolink->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblnolink->hide();

  PopupMenu1 = new QMenu(this);
  Stayontop1 = PopupMenu1->addAction(QStringLiteral("&Stay on top"));
  Stayontop1->setCheckable(true);
  // Checked at the start while the panel is still an MDI child: the first choice of the item
  // leaves it unchecked and makes a normal window, the next one a stay-on-top window.
  Stayontop1->setChecked(true);
  // Qt flips a checkable action's check before it reports the trigger; the handler does its own
  // flip, so the user's click must find the check as it was.
  connect(Stayontop1, &QAction::triggered, this, [this](bool checked) {
    Guarded([this, checked] {
      Stayontop1->setChecked(!checked);
      Stayontop1Click();
    });
  });
}

TfrmPanel::~TfrmPanel() {
  // However the window goes (closed, or destroyed with the main window), no stale entry may stay.
  if (records_.OpenWindows.Panel == this) records_.OpenWindows.Panel = nullptr;
}

QLabel* TfrmPanel::Picture(const QRect& place, const QPixmap& picture, bool shown) {
  auto* label = new QLabel(this);
  label->setGeometry(place);
  label->setPixmap(picture);
  // The display belongs to the picture: a press on it drags the window like one on the front.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setVisible(shown);
  return label;
}

TPanelKey* TfrmPanel::Key(PanelArt::KeyCap cap, const QString& hint) {
  // Keys carry no picture: what the user sees of them is the front under them.
  auto* key = new TPanelKey(this);
  key->setGeometry(PanelArt::KeyPlace(cap));
  key->setToolTip(hint);
  return key;
}

void TfrmPanel::ShowInMdiArea(QMdiArea& area) {
  sub_ =
      ShowMdiChild(area, *this, kClientSize, MdiPlace::At({0, 0}), Qt::SubWindow | Qt::FramelessWindowHint);
}

QWidget* TfrmPanel::Frame() const {
  // The QPointer empties itself when the subwindow is deleted, so Frame then falls back to the
  // panel.
  if (sub_) return sub_;
  return const_cast<TfrmPanel*>(this);
}

TfrmPanel::TWindowKind TfrmPanel::WindowKind() const {
  if (sub_) return TWindowKind::MdiChild;
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? TWindowKind::StayOnTop : TWindowKind::Normal;
}

void TfrmPanel::Restore() { Frame()->showNormal(); }

void TfrmPanel::DrawMain(const MainDigitIndexes& digits) {
  // Each index picks a picture from the shared records' main-digit table; all five places are
  // redrawn each time.
  for (int i = 0; i < 5; ++i) MainD[i]->setPixmap(records_.LcdImages.MainDigits[digits[i]]);
}

void TfrmPanel::DrawSub(const SubDigitIndexes& digits) {
  for (int i = 0; i < 4; ++i) SubD[i]->setPixmap(records_.LcdImages.SubDigits[digits[i]]);
}

void TfrmPanel::Apply(const TPanelView& view) {
  // Parts the view leaves empty stay as they are shown.
  if (view.Main) DrawMain(*view.Main);
  if (view.Sub) DrawSub(*view.Sub);
  for (size_t i = 0; i < indicators_.size(); ++i)
    if (view.Indicators[i]) ShowIndicator(static_cast<Indicator>(i), *view.Indicators[i]);
}

// Drawing all the indicators would hold up the panel's opening, and a session may never light
// most of them.
void TfrmPanel::ShowIndicator(Indicator which, bool shown) {
  QLabel* picture = indicators_[static_cast<size_t>(which)];
  // A null picture means the indicator has never lit; it is loaded once and kept while hidden.
  if (shown && picture->pixmap(Qt::ReturnByValue).isNull())
    picture->setPixmap(PanelArt::IndicatorPicture(which));
  picture->setVisible(shown);
}

bool TfrmPanel::SendKey(char letter) {
  // A busy port gives false without a word; only a missing connection is told to the user.
  switch (SendPanelKey(services_.Link, records_.LiveReading, letter)) {
    case PanelKeyResult::Sent:
      return true;
    case PanelKeyResult::NoConnection:
      ShowMessage(QString::fromLatin1(kNoConnection));
      return false;
    case PanelKeyResult::PortBusy:
      break;
  }
  return false;
}

void TfrmPanel::btnRELClick() { SendKey('E'); }
void TfrmPanel::btnHOLDClick() { SendKey('H'); }
void TfrmPanel::btnTTClick() { SendKey('T'); }
void TfrmPanel::btnCFClick() { SendKey('C'); }

void TfrmPanel::btnMMAMouseDown() { MmaPressTime = TimeOfDay(services_.Link.Time.Now()); }

void TfrmPanel::btnMMAMouseUp() {
  // The letter comes from MaxMinKeyLetter given both times of day; the key's hint speaks of a
  // click and of a two-second hold.
  SendKey(MaxMinKeyLetter(MmaPressTime, TimeOfDay(services_.Link.Time.Now())));
}

void TfrmPanel::btnCloseClick() { Frame()->close(); }

void TfrmPanel::Stayontop1Click() {
  Stayontop1->setChecked(!Stayontop1->isChecked());
  BecomeWindow(Stayontop1->isChecked());
}

void TfrmPanel::BecomeWindow(bool stayOnTop) {
  // Taken before the subwindow goes, so the new window opens where the panel was on the screen.
  const QPoint screenPos = mapToGlobal(QPoint(0, 0));
  if (sub_) {
    QMdiSubWindow* sub = sub_;
    // Emptied first, so Frame and WindowKind already report the panel itself.
    sub_ = nullptr;
    // Taking the panel out of the subwindow keeps the subwindow's deletion from deleting the
    // panel.
    sub->setWidget(nullptr);
    sub->hide();
    sub->deleteLater();
  }
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (stayOnTop) flags |= Qt::WindowStaysOnTopHint;
  // The owner stays the parent, so the panel is still destroyed with the main window.
  setParent(owner_, flags);
  // Closing the window now deletes the panel, and the destructor clears the open-windows entry.
  setAttribute(Qt::WA_DeleteOnClose);
  move(screenPos);
  show();
}

void TfrmPanel::FormClose() {
  if (records_.OpenWindows.Panel == this) records_.OpenWindows.Panel = nullptr;
  services_.Host.SetControlPanelChecked(false);
}

void TfrmPanel::closeEvent(QCloseEvent* event) {
  event->accept();
  Guarded([this] { FormClose(); });
}

void TfrmPanel::contextMenuEvent(QContextMenuEvent* event) {
  // Right-clicks on the keys reach here too, since the keys do not take context-menu events.
  event->accept();
  PopupMenu1->popup(event->globalPos());
}

bool TfrmPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Image1) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Only the left button drags; other presses are not taken.
      if (me->button() != Qt::LeftButton) return false;
      // A window of its own is moved by the window system, as a title bar would move it; where
      // that is not offered, and inside the MDI area, the panel follows the mouse itself.
      if (isWindow() && windowHandle() && windowHandle()->startSystemMove()) return true;
      dragging_ = true;
      dragStartGlobal_ = me->globalPos();
      // Frame positions are in the parent's coordinates and only the mouse's travel is added:
      // pressed at (500, 300) with the frame at (0, 0), a move to (520, 310) puts the frame at
      // (20, 10).
      dragStartFrame_ = Frame()->pos();
      return true;
    }
    case QEvent::MouseMove:
      if (dragging_) {
        Frame()->move(dragStartFrame_ + static_cast<QMouseEvent*>(event)->globalPos() - dragStartGlobal_);
        return true;
      }
      return false;
    case QEvent::MouseButtonRelease:
      // Only the left button's release ends a drag; other releases pass.
      if (dragging_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        dragging_ = false;
        return true;
      }
      return false;
    default:
      return false;
  }
}
