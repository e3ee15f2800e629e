#pragma once
// The range dialog ("&All", or "&Select" from ... to ...), which also serves as the download
// progress window. Its caller decides which face the user sees.
#include <QPointer>

#include "ModalForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TfrmScope : public TModalForm {
  Q_OBJECT
 public:
  explicit TfrmScope(QWidget* owner);
  ~TfrmScope() override;

  QGroupBox* GroupBox1;
  QRadioButton* radAll;
  QRadioButton* radNo;
  QLabel* Label1;
  QLineEdit* edtSelFrom;
  QLabel* Label2;
  QLineEdit* edtSelTo;
  QPushButton* BitBtn1;  // OK, modal result 1
  QPushButton* BitBtn2;  // Cancel, modal result 2
  QProgressBar* Progress1;
  QLabel* SText1;  // "bytes received"
  QLabel* SText2;  // "total bytes"
  QLabel* lblBytesReceived;
  QLabel* lblTotalBytes;
};

extern QPointer<TfrmScope> frmScope;
