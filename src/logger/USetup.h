#pragma once
// The meter set-up window: set the meter's clock and recording interval, erase its memory, read
// its firmware version, clock, interval, data sets and free memory, test its memory cells, or
// all of it at once. The commands themselves are MeterSetup's; the window shows what they find.
//
// A command holds the program's one long exchange for its whole length: while it runs the
// window's buttons and close box do nothing (and show so), and so do the main window's commands
// that could disturb it. A close of the program that cannot be refused ends the command at its
// next step; the link is given back, then the program closes.
#include <QMdiSubWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "ComPort.h"
#include "ExclusiveExchange.h"
#include "MeterSetup.h"
#include "PortTakeOver.h"
#include "SharedRecords.h"
#include "UInfo.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class TStringGrid;

// What the window works with: the meter link's port and timer, the settings (the user's date
// order), the program's one long exchange, and where its own port object comes from (the real
// port in the program, a fake one in tests).
struct SetupServices {
  MainPort Main;
  const TAppSettings& Settings;
  ExclusiveExchange& Exchange;
  std::function<std::unique_ptr<TComPort>()> NewPort;
};

class TfrmSetup : public QMdiSubWindow, private SetupView {
  Q_OBJECT
  // Made before the commands that work on it.
  std::unique_ptr<TComPort> comm2_;

 public:
  // Opens at once in `clientArea`, centred, with empty value labels.
  TfrmSetup(QMdiArea* clientArea, const SetupServices& services);
  ~TfrmSetup() override;

  QPushButton* Button1;  // clock
  QPushButton* Button3;  // erase
  QGroupBox* GroupBox1;
  QLabel* Label2;
  QLineEdit* edtInt1;    // interval minutes
  QLineEdit* edtInt2;    // interval seconds
  QPushButton* Button2;  // interval
  QGroupBox* GroupBox2;
  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* lblMeterTime;
  QLabel* lblInt;
  QLabel* lblMemoryAvailable;
  QLabel* Label5;
  QLabel* lblDataSets;
  QLabel* Label6;
  QLabel* lblVer;
  QLabel* Label7;
  QLabel* lblMemTest;
  QPushButton* Button4;  // read
  TStringGrid* Grid1;    // the memory test's log
  QPushButton* Button5;  // execute all
  TComPort& Comm2;       // the window's own port: no handlers, open only while a command runs

  // The commands' pieces and the commands (see MeterSetup).
  bool TakeOverPort();
  bool SendVerified(TComPort& port, const uint8_t* frame, int length);
  bool TestMemory();
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();

  // Column 12 holds the memory test's times: three columns wide, from the first show on.
  void FormShow();
  // Empties frmSetup; the window is freed once closed.
  void FormClose();

  // Whether a command of this window runs now.
  bool Running() const { return running_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs a command holding the long exchange, with the window's commands off; refused while any
  // long exchange runs.
  void RunExclusive(const std::function<void()>& command);
  void SetCommandsEnabled(bool enabled);

  // ---- SetupView ----
  void SetLabelText(SetupLabel label, const QString& text) override;
  QString IntervalMinutesText() const override;
  QString IntervalSecondsText() const override;
  TStringGrid& MemoryLog() override;
  void ShowMessage(const QString& text) override;
  void SetHourglassCursor(bool on) override;
  void ShowStatusWindow() override;
  void SetStatusText(const QString& text) override;
  void FreeStatusWindow() override;

  ExclusiveExchange& exchange_;
  MeterSetup setup_;
  bool running_ = false;
  bool hourglass_ = false;
  bool shown_ = false;
};

// The set-up window while it exists.
extern QPointer<TfrmSetup> frmSetup;
