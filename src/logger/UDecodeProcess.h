#pragma once
// The small "decoding data" window that shows how far a data set's decoding has come. It lives
// only while the data-logger window shows a set; its creator owns and frees it.
#include <QDialog>
#include <QPointer>

class QProgressBar;

class TfrmDecodeProcess : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDecodeProcess(QWidget* owner = nullptr);

  QProgressBar* ProgressBar1 = nullptr;
};

// The window while a set is being decoded, empty otherwise.
extern QPointer<TfrmDecodeProcess> frmDecodeProcess;
