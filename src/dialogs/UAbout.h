#pragma once
// The About window, which is also the start-up splash.
#include <QPointer>

#include "ModalForm.h"

class QLabel;
class QPushButton;
class TVersionInfo;
struct TOpenWindows;

class TfrmAbout : public TModalForm {
  Q_OBJECT
 public:
  // `programFile` is the file whose version the window shows: the running program by default.
  TfrmAbout(QWidget* owner, TOpenWindows& openWindows, const QString& programFile = QString());
  ~TfrmAbout() override;

  QLabel* Label3;  // "KV527"
  QLabel* Label4;  // the splash's text line
  QLabel* Label1;  // "Version:"
  QLabel* Label2;  // the program file's version
  QPushButton* BitBtn1;
  TVersionInfo* VersionInfo1;

  void BitBtn1Click();

 protected:
  // Frees the window and clears the registry's About entry.
  void FormClose() override;

 private:
  TOpenWindows& openWindows_;
};

// The splash while it is open; empty once it has closed.
extern QPointer<TfrmAbout> frmAbout;
