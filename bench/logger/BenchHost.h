/*
 * Stands in for the main window, so the logger's commands can run without it. It builds a shown
 * 1280 × 900 widget holding an MDI area, and hands the logger commands the records, port and
 * clock, with itself as receive binding, timer, graph host and file dialogs. The binding, timer
 * and graph calls do nothing, and both file dialogs are cancelled.
 */
#pragma once
// The main window's sides as the logger's benchmarks need them: nothing to record, a window with
// an MDI area to own the data-logger window.
#include <QMdiArea>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ExclusiveExchange.h"
#include "FileDialogs.h"
#include "LinkInterfaces.h"
#include "LoggerCommands.h"
#include "SharedRecords.h"
#include "UGraph.h"

class BenchHost : public ReceiveBinding, public LinkTimer, public GraphHost, public FileDialogs {
 public:
  // Execute always returns false, so any open or save the logger asks for behaves as cancelled.
  class NoDialog : public TFileDialog {
   public:
    bool Execute() override { return false; }
  };

  BenchHost(TSharedRecords& records, TComPort& port, Clock& clock) {
    owner_.resize(1280, 900);
    auto* layout = new QVBoxLayout(&owner_);
    mdi_ = new QMdiArea(&owner_);
    layout->addWidget(mdi_);
    owner_.show();
    // Made last, once owner_ and mdi_ exist, because the services pass both by reference.
    logger_ = std::make_unique<LoggerCommands>(
        LoggerServices{records, MainPort{port, clock, records.MeterLink, *this, *this}, *this, *this,
                       exchange_, owner_, *mdi_});
  }
  LoggerCommands& Logger() { return *logger_; }

  void AttachReceiveHandler() override {}
  void DetachReceiveHandler() override {}
  void SetTimerEnabled(bool) override {}
  int TimerInterval() const override { return 700; }
  void SetTimerInterval(int) override {}
  void SetUndoZoomEnabled(bool) override {}
  void SetRealTimeGraphChecked(bool) override {}
  TFileDialog& OpenDialog() override { return dialog_; }
  TFileDialog& SaveDialog() override { return dialog_; }

 private:
  QWidget owner_;
  QMdiArea* mdi_ = nullptr;
  ExclusiveExchange exchange_;
  NoDialog dialog_;
  // Declared last, so it is destroyed first, before the exchange, dialog and windows it refers to.
  std::unique_ptr<LoggerCommands> logger_;
};
