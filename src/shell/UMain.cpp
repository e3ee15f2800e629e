#include "UMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Errors.h"
#include "IniFile.h"
#include "LcdPictures.h"
#include "ListToGraph.h"
#include "LiveMonitor.h"
#include "LocaleFormats.h"
#include "ModalForm.h"
#include "PosixComPort.h"
#include "Settings.h"
#include "ShellPictures.h"
#include "ShowMessage.h"
#include "StatusBar.h"
#include "SystemServices.h"
#include "TablePrinting.h"
#include "TerminationSignals.h"
#include "UAbout.h"
#include "USetup.h"
#include "UTest.h"

namespace {
QToolButton* MakePictureButton(QWidget* parent, const char* name, const QString& picture, const QString& hint,
                               bool flat, bool disabledForm = true) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  const QPixmap pixmap = ShellPicture(picture);
  button->setIcon(disabledForm ? ShellIcon(pixmap) : QIcon(pixmap));
  const QSize size = pixmap.size();
  button->setIconSize(size);
  button->setFixedSize(qMax(25, size.width() + 9), 25);
  button->setAutoRaise(flat);
  button->setToolTip(hint);
  return button;
}

QComboBox* MakeRateBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  for (int i = 0; i <= 60; ++i) box->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
  box->setCurrentIndex(-1);
  box->setFixedWidth(48);
  return box;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

QAction* AddItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(name));
  return action;
}

QAction* AddSeparator(QMenu* menu, const char* name) {
  QAction* action = menu->addSeparator();
  action->setObjectName(QLatin1String(name));
  return action;
}

// The filters name their patterns for the dialogs; the user sees the descriptions alone.
void SetUpOpenDialog(QFileDialog& dialog) {
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
}

void SetUpSaveDialog(QFileDialog& dialog) {
  dialog.setObjectName(QStringLiteral("SaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setSizeGripEnabled(true);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
}

// Every print to a file asks where it goes; the printing offers the last answer again.
void SetUpPrintFileDialog(QFileDialog& dialog) {
  dialog.setObjectName(QStringLiteral("PrintFileDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setDirectory(QDir::homePath());
  dialog.setWindowTitle(QStringLiteral("Print to File"));
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption) {
  QMenu* menu = bar->addMenu(caption);
  menu->setObjectName(QLatin1String(name));
  return menu;
}
}  // namespace

TfrmMain::TfrmMain(TSharedRecords& records, Clock& clock, std::unique_ptr<TComPort> comm2, QWidget* owner)
    : QMainWindow(owner),
      Records(records),
      MeterLink(records.MeterLink),
      LiveReading(records.LiveReading),
      RealTimePlot(records.RealTimePlot),
      DataSetTable(records.DataSetTable),
      AppSettings(records.AppSettings),
      OpenWindows(records.OpenWindows),
      LcdImages(records.LcdImages),
      SystemClock(clock),
      Comm2(*comm2),
      OpenDialog1(this, SetUpOpenDialog),
      SaveDialog1(this, SetUpSaveDialog),
      PrintFileDialog1(this, SetUpPrintFileDialog),
      TerminateApplication([] { QCoreApplication::quit(); }),
      NewSetupPort([]() -> std::unique_ptr<TComPort> { return std::make_unique<PosixComPort>(); }),
      comm2_(std::move(comm2)) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Main Menu"));
  setFont(FormFont());
  resize(857, 704);

  auto* body = new QWidget(this);
  column_ = new QVBoxLayout(body);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  CreateToolbar();
  column_->addWidget(Panel1);
  MdiClient = new QMdiArea(body);
  MdiClient->setObjectName(QStringLiteral("ClientArea"));
  // A maximized window stays maximized while other children come and go (a progress window
  // would otherwise take the state over and leave the data-logger window restored).
  MdiClient->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
  // When the active child leaves (closed, or a progress window gone), the area activates another
  // and brings it to the front. In creation order that is the panel, which then covers the
  // windows the user works in; the topmost of those left is in front already, so nothing moves.
  MdiClient->setActivationOrder(QMdiArea::StackingOrder);
  column_->addWidget(MdiClient, 1);
  setCentralWidget(body);
  graphs_ = std::make_unique<GraphCommands>(Records, SystemClock, *MdiClient, *this, this);
  monitor_ = std::make_unique<LiveMonitor>(
      MonitorServices{Records, MainPort{Comm2, SystemClock, MeterLink, *this, *this}, *this, *this, *graphs_},
      *MdiClient);
  link_ = std::make_unique<MeterLinkController>(Comm2, SystemClock, Records, *this, *this, *monitor_);
  printFileDialog_ = std::make_unique<QtFileDialog>(PrintFileDialog1);
  printing_ = std::make_unique<TablePrinting>(
      *MdiClient, this, [this]() -> QPrinter& { return Printer(); }, [this] { return Label2->font(); },
      *printFileDialog_);
  listToGraph_ = std::make_unique<ListToGraph>(Records, SystemClock, *MdiClient, *this, this);

  StatusBar1 = new TStatusBar(this, {100, 50});
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  setStatusBar(StatusBar1);

  CreateMenus();

  ThTimer1 = new QTimer(this);
  ThTimer1->setObjectName(QStringLiteral("ThTimer1"));
  ThTimer1->setInterval(700);
  flashTimer = new QTimer(this);
  flashTimer->setObjectName(QStringLiteral("flashTimer"));
  flashTimer->setInterval(500);
  flashTimer->start();

  Comm2.SetDeviceName(QStringLiteral("COM1"));

  openDialog_ = std::make_unique<QtFileDialog>(OpenDialog1);
  saveDialog_ = std::make_unique<QtFileDialog>(SaveDialog1);
  logger_ = std::make_unique<LoggerCommands>(
      LoggerServices{Records, link_->MainPortParts(), *this, *this, exchange_, *this, *MdiClient});
  files_ = std::make_unique<FileCommands>(Records, *MdiClient, *this, *this, *this, this);

  ConnectHandlers();
  FormCreate();
  SubclassClient();
}

TfrmMain::~TfrmMain() {
  // Nothing of ours may run while the members the handlers use are going away.
  ThTimer1->stop();
  flashTimer->stop();
  Comm2.SetOnRxChar(nullptr);
  if (hourglass_) QGuiApplication::restoreOverrideCursor();
}

// The events of the port, the timers and the controls of the live side. Checkable menu items get
// their check from the handlers alone, so Qt's own flip on a click is undone first.
void TfrmMain::ConnectHandlers() {
  Comm2.SetOnError(&TfrmMain::Comm2Error);
  // Attached from the start; the first show detaches it until a meter has answered.
  AttachReceiveHandler();
  connect(ThTimer1, &QTimer::timeout, this, [this] { Guarded([this] { ThTimer1Timer(); }); });
  connect(flashTimer, &QTimer::timeout, this, [this] { Guarded([this] { flashTimerTimer(); }); });
  connect(&exchange_, &ExclusiveExchange::BusyChanged, this,
          [this](bool busy) { Guarded([this, busy] { EnableExchangeCommands(!busy); }); });
  // Queued: the close runs from the message loop, not from inside the exchange's last unwinding.
  connect(
      &exchange_, &ExclusiveExchange::ClosePending, this, [this] { CloseOnSignal(); }, Qt::QueuedConnection);
  connect(ComboBoxDeviceName, QOverload<int>::of(&QComboBox::activated), this,
          [this](int) { Guarded([this] { ComboBoxDeviceNameChange(); }); });

  connect(ControlPanel1, &QAction::triggered, this, [this](bool checked) {
    ControlPanel1->setChecked(!checked);
    Guarded([this] { ControlPanel1Click(); });
  });
  connect(RealTimeList1, &QAction::triggered, this, [this] { Guarded([this] { RealTimeList1Click(); }); });
  auto dataLogger = [this] { Guarded([this] { DataLogger1Click(); }); };
  connect(btnDataLogger, &QToolButton::clicked, this, dataLogger);
  connect(DataLogger1, &QAction::triggered, this, dataLogger);

  auto run = [this] { Guarded([this] { btnRunClick(); }); };
  connect(btnRun, &QToolButton::clicked, this, run);
  connect(Run1, &QAction::triggered, this, run);
  auto pause = [this] { Guarded([this] { btnPauseClick(); }); };
  connect(btnPause, &QToolButton::clicked, this, pause);
  connect(Stop1, &QAction::triggered, this, pause);
  connect(btnClear, &QToolButton::clicked, this, [this] { Guarded([this] { btnClearClick(); }); });
  auto rate = [this](int) { Guarded([this] { cmbMinuteChange(); }); };
  connect(cmbMinute, QOverload<int>::of(&QComboBox::activated), this, rate);
  connect(cmbSecond, QOverload<int>::of(&QComboBox::activated), this, rate);

  connect(RealTimeGraph1, &QAction::triggered, this, [this](bool checked) {
    RealTimeGraph1->setChecked(!checked);
    Guarded([this] { RealTimeGraph1Click(); });
  });
  connect(Range1, &QAction::triggered, this, [this] { Guarded([this] { Range1Click(); }); });
  connect(GraphCustomization1, &QAction::triggered, this,
          [this] { Guarded([this] { GraphCustomization1Click(); }); });
  connect(UndoZoom, &QPushButton::clicked, this, [this] { Guarded([this] { UndoZoomClick(); }); });
  auto print = [this] { Guarded([this] { Print1Click(); }); };
  connect(btnPrint, &QToolButton::clicked, this, print);
  connect(Print1, &QAction::triggered, this, print);
  connect(PrinterSetup1, &QAction::triggered, this, [this] { Guarded([this] { PrinterSetup1Click(); }); });
  connect(btnToGraph, &QToolButton::clicked, this, [this] { Guarded([this] { btnToGraphClick(); }); });
}

void TfrmMain::CreateToolbar() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(29);
  auto* row = new QHBoxLayout(Panel1);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);

  SpeedButton1 =
      MakePictureButton(Panel1, "SpeedButton1", QStringLiteral("open"), QStringLiteral("Open File"), true);
  SpeedButton2 =
      MakePictureButton(Panel1, "SpeedButton2", QStringLiteral("save"), QStringLiteral("Save to file"), true);
  btnPrint = MakePictureButton(Panel1, "btnPrint", QStringLiteral("print"), QStringLiteral("Print"), true);
  btnDataLogger = MakePictureButton(Panel1, "btnDataLogger", QStringLiteral("datalogger"),
                                    QStringLiteral("Data Logger"), true, false);
  btnRun = MakePictureButton(Panel1, "btnRun", QStringLiteral("run"),
                             QStringLiteral("Start Graphing Real Time Data"), true);
  btnRun->setEnabled(false);
  btnPause = MakePictureButton(Panel1, "btnPause", QStringLiteral("pause"),
                               QStringLiteral("Stop Graphing Real Time Data"), true);
  btnPause->setEnabled(false);
  btnClear = MakePictureButton(Panel1, "btnClear", QStringLiteral("clear"),
                               QStringLiteral("clear and reset graph"), false);
  btnToGraph = MakePictureButton(Panel1, "btnToGraph", QStringLiteral("tograph"),
                                 QStringLiteral("Output Data to Graph"), false);
  StaticText1 = MakeLabel(Panel1, "StaticText1", QStringLiteral("Sampling Rate"));
  cmbMinute = MakeRateBox(Panel1, "cmbMinute");
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("MM"));
  // Tables are printed in this label's font.
  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPixelSize(13);
  labelFont.setBold(true);
  Label2->setFont(labelFont);
  cmbSecond = MakeRateBox(Panel1, "cmbSecond");
  Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("SS"));
  UndoZoom = new QPushButton(QStringLiteral("Undo Zoom"), Panel1);
  UndoZoom->setObjectName(QStringLiteral("UndoZoom"));
  UndoZoom->setToolTip(QStringLiteral("Clear Graph"));
  UndoZoom->setEnabled(false);
  ComboBoxDeviceName = new QComboBox(Panel1);
  ComboBoxDeviceName->setObjectName(QStringLiteral("ComboBoxDeviceName"));
  ComboBoxDeviceName->setMinimumWidth(140);

  for (QWidget* control : std::initializer_list<QWidget*>{SpeedButton1, SpeedButton2, btnPrint, btnDataLogger,
                                                          btnRun, btnPause, btnClear, btnToGraph}) {
    row->addWidget(control);
  }
  row->addSpacing(8);
  for (QWidget* control : std::initializer_list<QWidget*>{StaticText1, cmbMinute, Label2, cmbSecond, Label3,
                                                          UndoZoom, ComboBoxDeviceName}) {
    row->addWidget(control);
  }
  row->addStretch(1);
}

void TfrmMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));

  File1 = AddMenu(bar, "File1", QStringLiteral("&File"));
  Open1 = AddItem(File1, "Open1", QStringLiteral("&Open"));
  Save1 = AddItem(File1, "Save1", QStringLiteral("&Save"));
  N1 = AddSeparator(File1, "N1");
  Print1 = AddItem(File1, "Print1", QStringLiteral("&Print"));
  PrinterSetup1 = AddItem(File1, "PrinterSetup1", QStringLiteral("&Printer Setup"));
  N2 = AddSeparator(File1, "N2");
  Exit1 = AddItem(File1, "Exit1", QStringLiteral("E&xit"));
  connect(Exit1, &QAction::triggered, this, [this] { Guarded([this] { Exit1Click(); }); });

  RealTime1 = AddMenu(bar, "RealTime1", QStringLiteral("&Real Time"));
  Run1 = AddItem(RealTime1, "Run1", QStringLiteral("Run"));
  Run1->setEnabled(false);
  Stop1 = AddItem(RealTime1, "Stop1", QStringLiteral("Stop"));
  Stop1->setEnabled(false);

  DataLogger1 = bar->addAction(QStringLiteral("&Data Logger"));
  DataLogger1->setObjectName(QStringLiteral("DataLogger1"));

  View1 = AddMenu(bar, "View1", QStringLiteral("&View"));
  ControlPanel1 = AddItem(View1, "ControlPanel1", QStringLiteral("&Control Panel"));
  ControlPanel1->setCheckable(true);
  RealTimeGraph1 = AddItem(View1, "RealTimeGraph1", QStringLiteral("Real Time &Graph"));
  RealTimeGraph1->setCheckable(true);
  RealTimeList1 = AddItem(View1, "RealTimeList1", QStringLiteral("Real Time List"));

  test1 = AddMenu(bar, "test1", QStringLiteral("&Option"));
  Range1 = AddItem(test1, "Range1", QStringLiteral("Range"));
  GraphCustomization1 = AddItem(test1, "GraphCustomization1", QStringLiteral("Graph Customization"));

  Help1 = AddMenu(bar, "Help1", QStringLiteral("&Help"));
  Contents1 = AddItem(Help1, "Contents1", QStringLiteral("&Contents"));
  connect(Contents1, &QAction::triggered, this, [this] { Guarded([this] { Contents1Click(); }); });
  auto open = [this] { Guarded([this] { Open1Click(); }); };
  connect(Open1, &QAction::triggered, this, open);
  connect(SpeedButton1, &QToolButton::clicked, this, open);
  auto save = [this] { Guarded([this] { Save1Click(); }); };
  connect(Save1, &QAction::triggered, this, save);
  connect(SpeedButton2, &QToolButton::clicked, this, save);
  N4 = AddSeparator(Help1, "N4");
  About1 = AddItem(Help1, "About1", QStringLiteral("&About"));
  connect(About1, &QAction::triggered, this, [this] { Guarded([this] { About1Click(); }); });

  Setup1 = bar->addAction(QStringLiteral("Setup"));
  Setup1->setObjectName(QStringLiteral("Setup1"));
  Setup1->setVisible(false);
  connect(Setup1, &QAction::triggered, this, [this] { Guarded([this] { Setup1Click(); }); });
}

const TfrmMain::TDewPointPanel& TfrmMain::DewPointPanel() {
  if (dewPointPanel_) return *dewPointPanel_;
  auto* panel = new QWidget(centralWidget());
  panel->setObjectName(QStringLiteral("Panel2"));
  // Hidden before it joins the window, which would otherwise show it.
  panel->hide();
  auto* row = new QHBoxLayout(panel);
  QLineEdit* edits[5];
  for (int i = 0; i < 5; ++i) {
    edits[i] = new QLineEdit(panel);
    edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    row->addWidget(edits[i]);
  }
  edits[0]->setText(QStringLiteral("25"));
  edits[1]->setText(QStringLiteral("60"));
  edits[4]->setText(QStringLiteral("Edit5"));
  row->insertWidget(0, new QLabel(QStringLiteral("溫度"), panel));
  row->insertWidget(2, new QLabel(QStringLiteral("溼度"), panel));
  row->insertWidget(4, new QLabel(QStringLiteral("alpha"), panel));
  row->insertWidget(6, new QLabel(QStringLiteral("Dew"), panel));
  // Between the toolbar and the client area.
  column_->insertWidget(1, panel);
  dewPointPanel_.reset(new TDewPointPanel{panel, edits[0], edits[1], edits[2], edits[3], edits[4]});
  auto dewPoint = [this] { Guarded([this] { Edit1Change(); }); };
  connect(edits[0], &QLineEdit::textChanged, this, dewPoint);
  connect(edits[1], &QLineEdit::textChanged, this, dewPoint);
  return *dewPointPanel_;
}

// The client area is all client: no border and no scroll bars. Putting the previous look back is
// the close step's first act, done once per run.
void TfrmMain::SubclassClient() {
  previousClientFrame_ = MdiClient->frameShape();
  previousHorizontalPolicy_ = MdiClient->horizontalScrollBarPolicy();
  previousVerticalPolicy_ = MdiClient->verticalScrollBarPolicy();
  MdiClient->setFrameShape(QFrame::NoFrame);
  MdiClient->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MdiClient->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  clientSubclassed_ = true;
}

void TfrmMain::RestoreClientProc() {
  MdiClient->setFrameShape(static_cast<QFrame::Shape>(previousClientFrame_));
  MdiClient->setHorizontalScrollBarPolicy(static_cast<Qt::ScrollBarPolicy>(previousHorizontalPolicy_));
  MdiClient->setVerticalScrollBarPolicy(static_cast<Qt::ScrollBarPolicy>(previousVerticalPolicy_));
  clientSubclassed_ = false;
}

QPrinter& TfrmMain::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

QPrintDialog* TfrmMain::PrinterSetupDialog1() {
  if (!printerSetupDialog_) {
    printerSetupDialog_ = new QPrintDialog(&Printer(), this);
    printerSetupDialog_->setObjectName(QStringLiteral("PrinterSetupDialog1"));
  }
  return printerSetupDialog_;
}

QString TfrmMain::ProgramFolder() const {
  QString folder = ::ProgramFolder();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

QString TfrmMain::ProgramFile() const { return ProgramFolder() + QFileInfo(ProgramFilePath()).fileName(); }

QString TfrmMain::SettingsFile() const { return SettingsFileName(ProgramFile()); }

void TfrmMain::Delay(uint32_t ms) { ::Delay(SystemClock, ms); }

bool TfrmMain::SplashOpen() const { return !frmAbout.isNull(); }

void TfrmMain::SetSplashText(const QString& text) {
  if (frmAbout) frmAbout->Label4->setText(text);
}

void TfrmMain::CloseSplash() {
  if (frmAbout) frmAbout->close();
}

// ---- create, first show, close ----

// The create step, in order: the settings (and what they select), the panel's digit pictures,
// the restored position, the port list.
void TfrmMain::FormCreate() {
  ReadSettings();
  LoadLcdImages(LcdImages);
  // The restored position; the window itself shows maximized.
  CentreOnScreen(this);
  FillPortList();
}

void TfrmMain::ReadSettings() {
  ReadSettingsFile(SettingsFile(), AppSettings, MeterLink);
  const TSamplingRateSelection selection = SamplingRateSelection(AppSettings.SamplingRate);
  cmbMinute->setCurrentIndex(selection.Minute);
  cmbSecond->setCurrentIndex(selection.Second);
  // The short date format every date of the program is written and read with, so the meter's
  // dates are put together the same way (under the C locale that is not Qt's own picture).
  const TLocaleDateOrder dateOrder = DeriveLocaleDateOrder(ShortDateFormat());
  AppSettings.LocaleDateSeparator = dateOrder.Separator;
  AppSettings.LocaleDateOrder = dateOrder.Order;
}

void TfrmMain::FillPortList() {
  ComboBoxDeviceName->clear();
  ComboBoxDeviceName->addItems(TComPort::ListPortNames());
  ComboBoxDeviceName->setCurrentIndex(ComboBoxDeviceName->count() > 0 ? 0 : -1);
  Comm2.SetDeviceName(TComPort::DevicePath(ComboBoxDeviceName->currentText()));
}

// The first show, in order: the panel window at the top left; the data folder and the open
// dialog's folder; the real-time graph beside the panel; the splash's line; the port search with
// the receive handler detached, then the watchdog started; the splash closed if the search left
// it open; streaming started when a meter answered; the real-time list below the graph; the
// panel's displays blanked; the focus to the graph.
void TfrmMain::FormShow() {
  monitor_->CreatePanel();
  SetUpDataFolder();
  SetOpenDialogFolder();
  graphs_->CreateRealTimeGraphAtStartUp(monitor_->PanelWidth());
  SetSplashText(QStringLiteral("Initialing COM Port ...."));
  link_->ConnectAtStartUp();
  const QSize graph = graphs_->RealTimeGraphSize();
  monitor_->CreateRealTimeList(graph.width(), graph.height());
  monitor_->BlankDisplays();
  graphs_->FocusRealTimeGraph();
}

void TfrmMain::SetUpDataFolder() {
  const std::optional<QString> documents = DocumentsFolder();
  if (!documents || documents->isEmpty()) {
    AppSettings.DataFolder.clear();
    return;
  }
  QString base = *documents;
  if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
  const QString own = base + QStringLiteral("KV527/");
  const QDir dir(own);
  AppSettings.DataFolder = (dir.exists() || QDir().mkdir(own)) ? own : base;
}

void TfrmMain::SetOpenDialogFolder() {
  OpenDialog1.SetDirectory(AppSettings.DataFolder.isEmpty() ? ProgramFolder() : AppSettings.DataFolder);
}

void TfrmMain::FormClose(CloseCause cause) {
  if (clientSubclassed_) RestoreClientProc();
  try {
    WriteSettingsFile(SettingsFile(), AppSettings, MeterLink);
  } catch (const EIniFileWriteFailure&) {
    // A termination signal must end the program: the old settings are kept. A person at the close
    // box is told, and the window stays open, as for a file that cannot be created.
    if (cause == CloseCause::CloseBox) throw;
  }

  {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct CursorRestore {
      ~CursorRestore() { QGuiApplication::restoreOverrideCursor(); }
    } cursorRestore;
    link_->ReleasePortForClose();
  }
  FreeLcdImages(LcdImages);
  terminated_ = true;
  TerminateApplication();
}

void TfrmMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  Guarded([this] { FormShow(); });
}

bool TfrmMain::focusNextPrevChild(bool next) {
  QWidget* leaving = focusWidget();
  QMdiSubWindow* current = MdiClient->currentSubWindow();
  if (!leaving || leaving->isEnabled() || !current) return QMainWindow::focusNextPrevChild(next);
  // Where the focus was in that window last, or the window itself.
  QWidget* form = current->widget();
  QWidget* last = form ? form->focusWidget() : nullptr;
  QWidget* target = last && last->isEnabled() && last->isVisibleTo(current) ? last : current;
  target->setFocus(Qt::OtherFocusReason);
  return true;
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (exchange_.Busy()) return;
  Guarded([this, event] {
    FormClose(CloseCause::CloseBox);
    event->accept();
  });
}

// ---- commands ----

void TfrmMain::Exit1Click() {
  if (exchange_.Busy()) return;
  terminated_ = true;
  TerminateApplication();
}

void TfrmMain::About1Click() {
  if (!OpenWindows.About) OpenWindows.About = new TfrmAbout(this, OpenWindows);
  QPointer<TfrmAbout> about = OpenWindows.About;
  about->ShowModal();
  // Closing normally frees the window and clears the entry; anything left is freed here.
  if (OpenWindows.About && about) delete about;
  OpenWindows.About = nullptr;
}

void TfrmMain::Setup1Click() {
  if (frmSetup) {
    frmSetup->showNormal();
    return;
  }
  // A download under way has the port; a new set-up window is no business of it.
  if (exchange_.Busy()) return;
  frmSetup =
      new TfrmSetup(MdiClient, SetupServices{link_->MainPortParts(), AppSettings, exchange_, NewSetupPort});
}

void TfrmMain::Open1Click() { files_->Open1Click(); }

void TfrmMain::Save1Click() { files_->Save1Click(); }

void TfrmMain::OpenRecFile() { logger_->OpenRecFile(); }

void TfrmMain::SaveRecFile() { logger_->SaveRecFile(); }

void TfrmMain::Contents1Click() {
  const QString page = ProgramFolder() + QStringLiteral("KV527Help.htm");
  // A missing page stays quiet. A page that nothing on this machine could show would otherwise
  // look like a command that does nothing: the user is told where it is.
  if (!OpenWithAssociatedProgram(page) && QFileInfo::exists(page))
    ShowMessage(QStringLiteral("The help page could not be opened: no program to show it was found.\n"
                               "It is the file %1; open it with a web browser.")
                    .arg(QDir::toNativeSeparators(page)));
}

void RunMainWindow(TfrmMain& window) {
  window.showMaximized();
  // A quit asked for outside the loop is lost on it: Qt's loop forgets it when it starts.
  if (!window.Terminated()) QApplication::exec();
}

void TfrmMain::EnableExchangeCommands(bool enabled) {
  for (QAction* command : {DataLogger1, Open1, ControlPanel1, Exit1, Setup1}) command->setEnabled(enabled);
  for (QWidget* control : std::initializer_list<QWidget*>{btnDataLogger, SpeedButton1, ComboBoxDeviceName})
    control->setEnabled(enabled);
}

void TfrmMain::CloseOnSignal() {
  // A box waiting for a person would hold the close until someone came.
  CloseMessageBoxes();
  if (exchange_.Busy()) {
    exchange_.RequestClose();
    return;
  }
  if (terminated_) return;
  CloseOrExit([this] {
    FormClose(CloseCause::TerminationSignal);
    hide();
  });
}

std::unique_ptr<TerminationSignals> CloseOnTerminationSignals(TfrmMain& window) {
  return std::make_unique<TerminationSignals>([&window] { window.CloseOnSignal(); });
}

// ---- the meter link ----

void TfrmMain::Comm2RxChar() { link_->Comm2RxChar(); }

void TfrmMain::Comm2Error(TComPort& sender, const EComError& e, TComAction& action) {
  MeterLinkController::Comm2Error(sender, e, action);
}

void TfrmMain::ThTimer1Timer() { link_->ThTimer1Timer(); }

void TfrmMain::ComboBoxDeviceNameChange() {
  if (exchange_.Busy()) return;
  link_->ComboBoxDeviceNameChange();
}

void TfrmMain::SetStatusText(int panel, const QString& text) { StatusBar1->SetPanelText(panel, text); }

void TfrmMain::SetRunEnabled(bool enabled) {
  btnRun->setEnabled(enabled);
  Run1->setEnabled(enabled);
}

void TfrmMain::SetPauseEnabled(bool enabled) {
  btnPause->setEnabled(enabled);
  Stop1->setEnabled(enabled);
}

int TfrmMain::PortCount() const { return ComboBoxDeviceName->count(); }

QString TfrmMain::PortText(int index) const {
  return index >= 0 && index < ComboBoxDeviceName->count() ? ComboBoxDeviceName->itemText(index) : QString();
}

QString TfrmMain::CurrentPortText() const { return ComboBoxDeviceName->currentText(); }

int TfrmMain::CurrentPortIndex() const { return ComboBoxDeviceName->currentIndex(); }

// A selection made here is not the user's: `activated` stays silent, so the port change does not run.
void TfrmMain::SelectPort(int index) {
  ComboBoxDeviceName->setCurrentIndex(index >= 0 && index < ComboBoxDeviceName->count() ? index : -1);
}

void TfrmMain::RemovePort(int index) { ComboBoxDeviceName->removeItem(index); }

void TfrmMain::SetHourglassCursor(bool on) {
  if (on == hourglass_) return;
  hourglass_ = on;
  if (on)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}

void TfrmMain::AttachReceiveHandler() {
  Comm2.SetOnRxChar([this](TComPort&, int) { Comm2RxChar(); });
}

void TfrmMain::DetachReceiveHandler() { Comm2.SetOnRxChar(nullptr); }

void TfrmMain::SetTimerEnabled(bool enabled) {
  // Enabling a running timer must not restart its period.
  if (!enabled)
    ThTimer1->stop();
  else if (!ThTimer1->isActive())
    ThTimer1->start();
}

int TfrmMain::TimerInterval() const { return ThTimer1->interval(); }

void TfrmMain::SetTimerInterval(int ms) { ThTimer1->setInterval(ms); }

// ---- the live side ----

void TfrmMain::SetControlPanelChecked(bool checked) { ControlPanel1->setChecked(checked); }

void TfrmMain::SetUndoZoomEnabled(bool enabled) { UndoZoom->setEnabled(enabled); }
void TfrmMain::SetRealTimeGraphChecked(bool checked) { RealTimeGraph1->setChecked(checked); }

void TfrmMain::flashTimerTimer() { monitor_->flashTimerTimer(); }

// Re-opening the panel asks the meter for its version, which an exchange under way would answer
// with its own bytes; bringing an open panel back is harmless.
void TfrmMain::ControlPanel1Click() {
  if (exchange_.Busy() && !monitor_->PanelOpen()) return;
  monitor_->ControlPanel1Click();
}

void TfrmMain::RealTimeList1Click() { monitor_->RealTimeList1Click(); }

void TfrmMain::btnRunClick() { monitor_->btnRunClick(); }

void TfrmMain::btnPauseClick() { monitor_->btnPauseClick(); }

// The graph's points start again, so the next sampling tick takes a sample at once; then the
// real-time graph and the real-time list are emptied.
void TfrmMain::btnClearClick() {
  graphs_->ClearRealTimeGraph();
  monitor_->ClearRealTimeList();
}

void TfrmMain::cmbMinuteChange() { monitor_->cmbMinuteChange(*cmbMinute, *cmbSecond); }

// ---- the data logger ----

void TfrmMain::DataLogger1Click() { logger_->DataLogger1Click(); }

// ---- charts ----

void TfrmMain::RealTimeGraph1Click() { graphs_->RealTimeGraph1Click(); }

void TfrmMain::Range1Click() { graphs_->Range1Click(); }

void TfrmMain::GraphCustomization1Click() { graphs_->GraphCustomization1Click(); }

void TfrmMain::UndoZoomClick() { graphs_->UndoZoomClick(); }

void TfrmMain::Print1Click() { printing_->Print1Click(); }

void TfrmMain::PrintGrid(TStringGrid& grid) { printing_->PrintGrid(grid); }

// The dialog's answer is not needed: what the user chose stays in the printer.
void TfrmMain::PrinterSetup1Click() { PrinterSetupDialog1()->exec(); }

void TfrmMain::btnToGraphClick() { listToGraph_->btnToGraphClick(); }

void TfrmMain::Edit1Change() {
  const TDewPointPanel& p = DewPointPanel();
  ::Edit1Change(*p.Edit1, *p.Edit2, *p.Edit3, *p.Edit4, *p.Edit5);
}
