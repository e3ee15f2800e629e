#pragma once
// The main window: the MDI frame every other window opens in, and the composition root that owns
// the port, the timers and the controls the subsystems work with.
//
// Subsystems reach the controls through the public members below, named as the program names them.
// Each handler of the window runs inside Guarded; combo boxes are connected through `activated`
// (a user's choice only), never through a change of the current index.
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "Clock.h"
#include "ComPort.h"
#include "ExclusiveExchange.h"
#include "FileCommands.h"
#include "FileDialogs.h"
#include "GraphCommands.h"
#include "LinkInterfaces.h"
#include "LoggerCommands.h"
#include "MeterLinkController.h"
#include "PanelHost.h"
#include "SharedRecords.h"

class QAction;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPrintDialog;
class QPrinter;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ListToGraph;
class LiveMonitor;
class TStatusBar;
class TStringGrid;
class TablePrinting;

// Besides the window itself it is the link's window and timer, the live panel's host and the graph
// windows' host: the link and the monitor reach its controls only through those sides. It owns one
// object per subsystem (the link's controller, the live monitor, the graph commands) and wires them
// to each other once; they then call each other directly, never through this window.
class TfrmMain : public QMainWindow,
                 public LinkWindow,
                 public LinkTimer,
                 public PanelHost,
                 public GraphHost,
                 public FileDialogs,
                 public FileCommandsHost {
  Q_OBJECT
 public:
  // Creates the window with every control in its initial state and runs the create step. The
  // program hands over its shared records, its clock and the port object `Comm2` (the real port
  // in the program, a fake one in tests).
  TfrmMain(TSharedRecords& records, Clock& clock, std::unique_ptr<TComPort> comm2, QWidget* owner = nullptr);
  ~TfrmMain() override;

  // The shared records, created once by the program.
  TSharedRecords& Records;
  TMeterLink& MeterLink;
  TLiveReading& LiveReading;
  TRealTimePlot& RealTimePlot;
  TDataSetTable& DataSetTable;
  TAppSettings& AppSettings;
  TOpenWindows& OpenWindows;
  TLcdImages& LcdImages;
  Clock& SystemClock;

  // Toolbar.
  QWidget* Panel1;
  QToolButton* SpeedButton1;  // Open
  QToolButton* SpeedButton2;  // Save
  QToolButton* btnPrint;
  QToolButton* btnDataLogger;
  QToolButton* btnRun;
  QToolButton* btnPause;
  QToolButton* btnClear;
  QToolButton* btnToGraph;
  QLabel* StaticText1;  // "Sampling Rate"
  QComboBox* cmbMinute;
  QLabel* Label2;  // "MM"
  QComboBox* cmbSecond;
  QLabel* Label3;  // "SS"
  QPushButton* UndoZoom;
  QComboBox* ComboBoxDeviceName;

  TStatusBar* StatusBar1;

  // Main menu.
  QMenu* File1;
  QAction* Open1;
  QAction* Save1;
  QAction* N1;
  QAction* Print1;
  QAction* PrinterSetup1;
  QAction* N2;
  QAction* Exit1;
  QMenu* RealTime1;
  QAction* Run1;
  QAction* Stop1;
  QAction* DataLogger1;
  QMenu* View1;
  QAction* ControlPanel1;
  QAction* RealTimeGraph1;
  QAction* RealTimeList1;
  QMenu* test1;  // "&Option"
  QAction* Range1;
  QAction* GraphCustomization1;
  QMenu* Help1;
  QAction* Contents1;
  QAction* N4;
  QAction* About1;
  QAction* Setup1;  // hidden, and nothing shows it

  // The hidden panel of the dew-point test. Nothing ever shows it, so it is made when it is first
  // asked for: a start-up would otherwise lay out its labels, Chinese text and all.
  struct TDewPointPanel {
    QWidget* Panel2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
  };
  const TDewPointPanel& DewPointPanel();

  // Non-visual members.
  QTimer* ThTimer1;    // the link watchdog: 700 ms, off until the first show
  QTimer* flashTimer;  // the panel's blinking: 500 ms, on from creation
  TComPort& Comm2;
  // Made on first use.
  DeferredFileDialog OpenDialog1;
  DeferredFileDialog SaveDialog1;
  DeferredFileDialog PrintFileDialog1;  // where a print to a file goes
  // Made on first use, over the window's printer.
  QPrintDialog* PrinterSetupDialog1();

  // The MDI client area the child windows open in.
  QMdiArea* MdiClient;

  // Ends the message loop; File > Exit and the close step call it. The program keeps the default
  // (QCoreApplication::quit); tests may watch it instead.
  std::function<void()> TerminateApplication;
  // Set once File > Exit or a completed close step told the application to terminate. A close can
  // come before the message loop runs (a termination signal during the start-up port search);
  // the loop must then not start at all, or the program would live on without a window.
  bool Terminated() const { return terminated_; }

  // The program file and its folder (with a trailing '/'), and the settings file beside it.
  QString ProgramFile() const;
  QString ProgramFolder() const;
  QString SettingsFile() const;

  // Pauses `ms` milliseconds on the tick counter while window messages go on being processed.
  void Delay(uint32_t ms);

  // The start-up splash: whether it is still open, its text line, and closing it (once).
  bool SplashOpen() const;
  void SetSplashText(const QString& text);
  void CloseSplash() override;

  // Create, first show and close.
  void FormCreate();
  void FormShow();
  // Raises the settings file's error when it cannot be written; the close then stops there. A
  // close by a termination signal goes on when the file was there but could not be written whole
  // (a full disk), the old file being kept.
  enum class CloseCause { CloseBox, TerminationSignal };
  void FormClose(CloseCause cause);

  // Commands of this window.
  void Exit1Click();
  void About1Click();
  void Contents1Click();
  // The hidden Setup item: brings the meter set-up window back, or makes it.
  void Setup1Click();
  // Makes the set-up window's own port object: the real port by default, a fake one in tests.
  std::function<std::unique_ptr<TComPort>()> NewSetupPort;

  // The meter link's handlers.
  void Comm2RxChar();
  static void Comm2Error(TComPort& sender, const EComError& e, TComAction& action);
  void ThTimer1Timer();
  void ComboBoxDeviceNameChange();

  // The live side's handlers.
  void flashTimerTimer();
  void ControlPanel1Click();
  void RealTimeList1Click();
  void btnRunClick();
  void btnPauseClick();
  void btnClearClick();
  void cmbMinuteChange();

  // The real-time graph and the commands on the active chart.
  void RealTimeGraph1Click();
  void Range1Click();
  void GraphCustomization1Click();
  void UndoZoomClick();
  // The hidden dew-point test panel (OnChange of Edit1 and Edit2).
  void Edit1Change();

  // The data logger: Data Logger downloads the meter's memory; the collection files, the decoder
  // and the read-error message are the logger's own.
  void DataLogger1Click();
  LoggerCommands& Logger() { return *logger_; }

  // Printing and lists turned into graphs.
  void Print1Click();
  void PrintGrid(TStringGrid& grid);
  void PrinterSetup1Click();
  void btnToGraphClick();
  TablePrinting& Printing() { return *printing_; }
  // The printer File > Printer Setup sets up and tables are printed on, made on first use.
  QPrinter& Printer();

  // ---- LinkWindow ----
  void SetStatusText(int panel, const QString& text) override;
  void SetRunEnabled(bool enabled) override;
  void SetPauseEnabled(bool enabled) override;
  int PortCount() const override;
  QString PortText(int index) const override;
  QString CurrentPortText() const override;
  int CurrentPortIndex() const override;
  void SelectPort(int index) override;
  void RemovePort(int index) override;
  void SetHourglassCursor(bool on) override;
  void AttachReceiveHandler() override;
  void DetachReceiveHandler() override;

  // ---- LinkTimer (ThTimer1) ----
  void SetTimerEnabled(bool enabled) override;
  int TimerInterval() const override;
  void SetTimerInterval(int ms) override;

  // ---- PanelHost ----
  void SetControlPanelChecked(bool checked) override;

  // ---- GraphHost ----
  void SetUndoZoomEnabled(bool enabled) override;
  void SetRealTimeGraphChecked(bool checked) override;

  // ---- File commands ----
  // File > Open and File > Save, and their toolbar buttons.
  void Open1Click();
  void Save1Click();
  FileCommands& Files() { return *files_; }
  // ---- FileCommandsHost ----
  void OpenRecFile() override;
  void SaveRecFile() override;
  bool ExchangeBusy() const override { return exchange_.Busy(); }

  // ---- FileDialogs (OpenDialog1, SaveDialog1) ----
  TFileDialog& OpenDialog() override { return *openDialog_; }
  TFileDialog& SaveDialog() override { return *saveDialog_; }

  // The one long exchange with the meter at a time; while it runs the commands that could
  // disturb it are disabled here and refuse to run (see ExclusiveExchange.h).
  ExclusiveExchange& Exchange() { return exchange_; }
  // A termination signal: the close step at once, or, while an exchange runs, once it has ended.
  void CloseOnSignal();

  // Whether the MDI client has its own look (no border, no scroll bars) in place.
  bool ClientSubclassed() const { return clientSubclassed_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // A toolbar control that is being disabled (the port box while a download runs) hands the
  // focus on. The next control in the chain sits in whichever child window comes first (the
  // panel), and the focus would make that one the active window and bring it over the window the
  // user works in: the active child window takes the focus instead.
  bool focusNextPrevChild(bool next) override;

 private:
  void CreateToolbar();
  void CreateMenus();
  void ConnectHandlers();
  void SubclassClient();
  void RestoreClientProc();

  // Steps of FormCreate and FormShow that belong to this window.
  void ReadSettings();
  void FillPortList();
  void SetUpDataFolder();
  void SetOpenDialogFolder();
  void EnableExchangeCommands(bool enabled);

  std::unique_ptr<TComPort> comm2_;
  // The column the toolbar, the hidden panel (once made) and the client area stand in.
  QVBoxLayout* column_ = nullptr;
  std::unique_ptr<TDewPointPanel> dewPointPanel_;
  // Made once the MDI area exists, in this order: the live monitor asks the graph commands, the
  // link shows on the live monitor.
  std::unique_ptr<GraphCommands> graphs_;
  std::unique_ptr<LiveMonitor> monitor_;
  std::unique_ptr<MeterLinkController> link_;
  std::unique_ptr<LoggerCommands> logger_;  // made with the file dialogs, after the link
  // Made once the MDI area exists.
  std::unique_ptr<TablePrinting> printing_;
  std::unique_ptr<ListToGraph> listToGraph_;
  bool hourglass_ = false;
  std::unique_ptr<QPrinter> printer_;
  QPointer<QPrintDialog> printerSetupDialog_;
  bool clientSubclassed_ = false;
  int previousClientFrame_ = 0;
  int previousHorizontalPolicy_ = 0;
  int previousVerticalPolicy_ = 0;
  ExclusiveExchange exchange_;
  std::unique_ptr<QtFileDialog> openDialog_;       // over OpenDialog1
  std::unique_ptr<QtFileDialog> saveDialog_;       // over SaveDialog1
  std::unique_ptr<QtFileDialog> printFileDialog_;  // over PrintFileDialog1
  std::unique_ptr<FileCommands> files_;            // made once the dialogs exist
  bool shown_ = false;
  bool terminated_ = false;
};

// Shows the window maximized, which runs its first show, then runs the message loop until the
// application is told to terminate; returns at once when that came before the loop could start.
void RunMainWindow(TfrmMain& window);

class TerminationSignals;
// SIGTERM and SIGINT run the window's close step as its close box does; when that step fails the
// error goes to standard error and the process ends anyway. Installed for the returned object's life.
std::unique_ptr<TerminationSignals> CloseOnTerminationSignals(TfrmMain& window);
