#pragma once
// The small "decoding data" window that shows how far a data set's decoding has come. It lives
// only while the data-logger window shows a set; its creator owns and frees it. Once freed, the
// child window of `clientArea` that was active before it is active again.
#include <QDialog>
#include <QPointer>

#include "MdiChild.h"

class QProgressBar;

class TfrmDecodeProcess : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDecodeProcess(QMdiArea* clientArea = nullptr, QWidget* owner = nullptr);
  ~TfrmDecodeProcess() override;

  QProgressBar* ProgressBar1 = nullptr;

 private:
  MdiActivation activation_;
};

// The window while a set is being decoded, empty otherwise.
extern QPointer<TfrmDecodeProcess> frmDecodeProcess;
