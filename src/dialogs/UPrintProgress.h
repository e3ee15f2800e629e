#pragma once
// The progress window of printing, saving and graphing; its caller watches the modal result for 2.
// Once it is freed, the child window of the owner's MDI area that was active before it is active
// again.
#include <QPointer>

#include "MdiChild.h"
#include "ModalForm.h"

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmPrintProgress : public TModalForm {
  Q_OBJECT
 public:
  explicit TfrmPrintProgress(QWidget* owner);
  ~TfrmPrintProgress() override;

  QLabel* Label1;              // "printing ....."
  QPushButton* BitBtn1;        // Cancel, modal result 2
  QProgressBar* ProgressBar1;  // 0 to 100

 private:
  MdiActivation activation_;
};

extern QPointer<TfrmPrintProgress> frmPrintProgress;
