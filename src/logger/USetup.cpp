/*
 * Builds the set-up window's controls at fixed places and makes each button run one MeterSetup
 * command through RunExclusive. It also serves as MeterSetup's view: the value labels, the
 * interval edits, the memory-test grid, messages, the busy cursor and the status window.
 * RunExclusive holds the long exchange for the command's whole length and switches the buttons and
 * close box off until it ends. closeEvent refuses to close while a command or any other exchange
 * runs. frmSetup is emptied when the window closes and again when it is destroyed.
 */
#include "USetup.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include "Errors.h"
#include "MdiChild.h"
#include "ModalForm.h"
#include "ShowMessage.h"
#include "StringGrid.h"

QPointer<TfrmSetup> frmSetup;

namespace {

// The memory-test log has 14 columns, and column 12 holds its times; FormShow makes that column
// three times as wide.
constexpr int kLogColumns = 14;
constexpr int kTimeColumn = 12;

// A width of 0 means the label sizes itself to its text; Label1 at {18, 43, 0, 0}, for example, is
// as wide as "Meter Time:".
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* label = Place(new QLabel(text, parent), name, place);
  // Labels without a size of their own are as wide as their text.
  if (place.width() == 0) label->adjustSize();
  return label;
}

// The value labels start empty and show in blue. The palette is copied, changed and set back, so
// no other label is touched.
QLabel* MakeValueLabel(QWidget* parent, const char* name, const QRect& place) {
  QLabel* label = MakeLabel(parent, name, QString(), place);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::blue);
  label->setPalette(palette);
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
  return Place(new QPushButton(caption, parent), name, place);
}

// Two digits, both required, kept with the text as typed.
QLineEdit* MakeTwoDigitEdit(QWidget* parent, const char* name, const QString& text, const QRect& place) {
  auto* edit = Place(new QLineEdit(parent), name, place);
  // In the mask "99;_", each 9 requires a digit and a blank place shows as '_'. The edit therefore
  // holds exactly two digits, such as "00" or "02".
  edit->setInputMask(QStringLiteral("99;_"));
  edit->setMaxLength(2);
  edit->setText(text);
  return edit;
}

}  // namespace

// Members are initialised in the order they are declared. comm2_ comes first in the class, so the
// port exists before Comm2 and setup_ take *comm2_.
TfrmSetup::TfrmSetup(QMdiArea* clientArea, const SetupServices& services)
    : comm2_(services.NewPort()),
      Comm2(*comm2_),
      exchange_(services.Exchange),
      setup_(*comm2_, services.Main, services.Settings, *this) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Data Logger Setup"));
  setFont(FormFont());
  // The window frees itself once a close is accepted; the destructor then empties frmSetup.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* body = new QWidget;
  body->setFixedSize(851, 443);
  Button1 =
      MakeButton(body, "Button1", QStringLiteral("Adjust Meter Time To Computer Time"), {8, 14, 265, 25});
  Button3 = MakeButton(body, "Button3", QStringLiteral("Erase Meter Memory"), {8, 144, 265, 25});

  GroupBox1 =
      Place(new QGroupBox(QStringLiteral("Meter Recording Interval "), body), "GroupBox1", {8, 48, 265, 81});
  Label2 = MakeLabel(GroupBox1, "Label2", QStringLiteral("mm:ss(00:01~59:59)"), {77, 21, 118, 16});
  Label2->setFont(FormFont(13));
  // The stand-in for the form's font runs wider: the hint may take the room up to the box's edge.
  Label2->resize(qMin(qMax(118, Label2->sizeHint().width()), 265 - 77 - 4), 16);
  edtInt1 = MakeTwoDigitEdit(GroupBox1, "edtInt1", QStringLiteral("00"), {13, 21, 25, 21});
  edtInt2 = MakeTwoDigitEdit(GroupBox1, "edtInt2", QStringLiteral("02"), {45, 21, 25, 21});
  Button2 = MakeButton(GroupBox1, "Button2", QStringLiteral("Adjust Meter Recording Interval To This Amount"),
                       {5, 47, 252, 25});

  GroupBox2 = Place(new QGroupBox(QStringLiteral("Meter DataLogger Information"), body), "GroupBox2",
                    {280, 8, 290, 185});
  Label1 = MakeLabel(GroupBox2, "Label1", QStringLiteral("Meter Time:"), {18, 43, 0, 0});
  Label3 = MakeLabel(GroupBox2, "Label3", QStringLiteral("Recording Interval:"), {18, 63, 0, 0});
  Label4 = MakeLabel(GroupBox2, "Label4", QStringLiteral("Memory Available:"), {18, 109, 0, 0});
  lblMeterTime = MakeValueLabel(GroupBox2, "lblMeterTime", {96, 44, 0, 0});
  lblInt = MakeValueLabel(GroupBox2, "lblInt", {136, 63, 149, 16});
  lblMemoryAvailable = MakeValueLabel(GroupBox2, "lblMemoryAvailable", {136, 110, 144, 16});
  Label5 = MakeLabel(GroupBox2, "Label5", QStringLiteral("Data Sets In Memory:"), {19, 87, 0, 0});
  lblDataSets = MakeValueLabel(GroupBox2, "lblDataSets", {151, 89, 129, 16});
  Label6 = MakeLabel(GroupBox2, "Label6", QStringLiteral("FirmWare Version:"), {19, 24, 0, 0});
  lblVer = MakeValueLabel(GroupBox2, "lblVer", {141, 24, 132, 16});
  Label7 = MakeLabel(GroupBox2, "Label7", QStringLiteral("Memory Test:"), {21, 128, 0, 0});
  lblMemTest = MakeValueLabel(GroupBox2, "lblMemTest", {114, 129, 161, 16});
  Button4 = MakeButton(GroupBox2, "Button4", QStringLiteral("Read  "), {16, 152, 177, 25});

  // A 14 by 5 grid whose first row and first column are fixed, with cells 32 wide and 16 high.
  Grid1 = Place(new TStringGrid(body), "Grid1", {16, 200, 529, 145});
  Grid1->SetColCount(kLogColumns);
  Grid1->SetDefaultColWidth(32);
  Grid1->SetDefaultRowHeight(16);
  Grid1->SetFixedRows(1);
  Grid1->SetFixedCols(1);
  Grid1->SetRowCount(5);

  Button5 = MakeButton(body, "Button5", QStringLiteral("全部執行"), {576, 8, 145, 177});

  Comm2.SetDeviceName(QStringLiteral("COM1"));

  connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
  connect(Button4, &QPushButton::clicked, this, [this] { Guarded([this] { Button4Click(); }); });
  connect(Button5, &QPushButton::clicked, this, [this] { Guarded([this] { Button5Click(); }); });
  // MeterSetup asks this between its steps. A close of the program reported on the exchange
  // therefore ends the command at its next step.
  setup_.SetStopRequested([this] { return exchange_.CloseRequested(); });

  setWidget(body);
  // The window joins the area before SetCommandsEnabled sets its flags. The area sets flags of its
  // own when it takes a window in, and they would overwrite ours.
  if (clientArea) clientArea->addSubWindow(this);
  SetCommandsEnabled(true);
  adjustSize();
  PlaceMdiChild(*this, MdiPlace::Centred());
  show();
}

TfrmSetup::~TfrmSetup() {
  // A window freed with the busy cursor still on pops it, so the program's cursor does not stay
  // busy.
  if (hourglass_) QGuiApplication::restoreOverrideCursor();
  if (frmSetup == this) frmSetup = nullptr;
}

bool TfrmSetup::TakeOverPort() { return setup_.TakeOverPort(); }

bool TfrmSetup::SendVerified(TComPort& port, const uint8_t* frame, int length) {
  return setup_.SendVerified(port, frame, length);
}

bool TfrmSetup::TestMemory() { return setup_.TestMemory(); }

void TfrmSetup::Button1Click() {
  RunExclusive([this] { setup_.SetMeterClock(); });
}
void TfrmSetup::Button2Click() {
  RunExclusive([this] { setup_.SetRecordingInterval(); });
}
void TfrmSetup::Button3Click() {
  RunExclusive([this] { setup_.EraseMemory(); });
}
void TfrmSetup::Button4Click() {
  RunExclusive([this] { setup_.ReadMeterInformation(); });
}
void TfrmSetup::Button5Click() {
  RunExclusive([this] { setup_.ExecuteAll(); });
}

void TfrmSetup::RunExclusive(const std::function<void()>& command) {
  // A click while any long exchange runs, this window's or another's, is refused silently.
  if (exchange_.Busy()) return;
  ExclusiveExchange::Hold hold = exchange_.Acquire();
  running_ = true;
  SetCommandsEnabled(false);
  // done is declared after hold, so it is destroyed first. The buttons come back and running_ is
  // cleared before the exchange is released, and this also happens when the command throws.
  struct Done {
    TfrmSetup& window;
    ~Done() {
      window.running_ = false;
      window.SetCommandsEnabled(true);
    }
  } done{*this};
  command();
}

void TfrmSetup::SetCommandsEnabled(bool enabled) {
  for (QPushButton* button : {Button1, Button2, Button3, Button4, Button5}) button->setEnabled(enabled);
  // The close box and the system menu (which can close too) go with them; closing is refused
  // meanwhile all the same.
  Qt::WindowFlags flags =
      Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint;
  // The min/max buttons stay in both states; only the system menu and the close box come and go.
  if (enabled) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // Changing the flags hides a shown window.
  const bool wasVisible = isVisible();
  setWindowFlags(flags);
  // The window is shown again only if it was visible. During construction it is not yet shown, so
  // nothing appears early.
  if (wasVisible) show();
  update();  // the title bar is not repainted for new flags by itself
}

// On first show, column 12 goes from the default 32 to 96.
void TfrmSetup::FormShow() { Grid1->SetColWidths(kTimeColumn, 3 * Grid1->ColWidths(kTimeColumn)); }

void TfrmSetup::FormClose() {
  if (frmSetup == this) frmSetup = nullptr;
}

void TfrmSetup::showEvent(QShowEvent* event) {
  QMdiSubWindow::showEvent(event);
  // FormShow runs on the first show only; a second run would triple the column again, from 96 to
  // 288.
  if (shown_) return;
  shown_ = true;
  Guarded([this] { FormShow(); });
}

void TfrmSetup::closeEvent(QCloseEvent* event) {
  // A command under way still needs the window, its port and its labels.
  if (running_ || exchange_.Busy()) {
    event->ignore();
    return;
  }
  // FormClose runs only for a close that has been accepted.
  Guarded([this] { FormClose(); });
  QMdiSubWindow::closeEvent(event);
}

// ---- SetupView ------------------------------------------------------------------------------------

void TfrmSetup::SetLabelText(SetupLabel label, const QString& text) {
  QLabel* target = nullptr;
  switch (label) {
    case SetupLabel::Ver:
      target = lblVer;
      break;
    case SetupLabel::MeterTime:
      target = lblMeterTime;
      break;
    case SetupLabel::Int:
      target = lblInt;
      break;
    case SetupLabel::MemoryAvailable:
      target = lblMemoryAvailable;
      break;
    case SetupLabel::DataSets:
      target = lblDataSets;
      break;
    case SetupLabel::MemTest:
      target = lblMemTest;
      break;
  }
  target->setText(text);
  // Only the meter time label has no width of its own, so it grows with its text; the other labels
  // keep their widths.
  if (target == lblMeterTime) target->adjustSize();
}

QString TfrmSetup::IntervalMinutesText() const { return edtInt1->text(); }
QString TfrmSetup::IntervalSecondsText() const { return edtInt2->text(); }

TStringGrid& TfrmSetup::MemoryLog() { return *Grid1; }

void TfrmSetup::ShowMessage(const QString& text) { ::ShowMessage(text); }

void TfrmSetup::SetHourglassCursor(bool on) {
  // Override cursors stack, so a repeated request is ignored; this keeps each set paired with
  // exactly one restore.
  if (on == hourglass_) return;
  hourglass_ = on;
  if (on)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

// The status window opens in this window's MDI area, and frmInfo holds it until FreeStatusWindow.
void TfrmSetup::ShowStatusWindow() { frmInfo = new TfrmInfo(mdiArea()); }

void TfrmSetup::SetStatusText(const QString& text) {
  // Once the status window is gone, the text is dropped.
  if (frmInfo) frmInfo->Label1->setText(text);
}

void TfrmSetup::FreeStatusWindow() { FreeInfoWindow(frmInfo); }
