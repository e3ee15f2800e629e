#pragma once
// A progress window that opens inside the main window's client area. Its caller shows the controls
// it needs and watches the modal result for 2 (Cancel).
#include <QMdiSubWindow>
#include <QPointer>

#include "MdiChild.h"

class QLabel;
class QMdiArea;
class QProgressBar;
class QPushButton;

class TfrmProgress : public QMdiSubWindow {
  Q_OBJECT
 public:
  // Opens at once, centred in `clientArea` (the main window's MDI area). Once freed, the child
  // that was active before it is active again.
  explicit TfrmProgress(QMdiArea* clientArea);
  ~TfrmProgress() override;

  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }

  QProgressBar* Progress1;  // 0 to 100
  QLabel* SText1;           // "bytes received"
  QPushButton* BitBtn1;     // OK, modal result 1
  QPushButton* BitBtn2;     // Cancel, modal result 2

 protected:
  // Like every child window without a close handler of its own, the close box only minimises it:
  // its caller still holds it and frees it when done.
  void closeEvent(QCloseEvent* event) override;

 private:
  MdiActivation activation_;
  int modalResult_ = 0;
};

extern QPointer<TfrmProgress> frmProgress;
