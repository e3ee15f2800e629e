#pragma once
// The progress window of printing, saving and graphing; its caller watches the modal result for 2.
#include <QPointer>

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
};

extern QPointer<TfrmPrintProgress> frmPrintProgress;
