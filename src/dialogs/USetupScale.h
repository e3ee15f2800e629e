#pragma once
// The Range dialog's window: the vertical maximum and minimum of a chart.
#include <QPointer>

#include "ModalForm.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSetupScale : public TModalForm {
  Q_OBJECT
 public:
  explicit TfrmSetupScale(QWidget* owner);
  ~TfrmSetupScale() override;

  QGroupBox* GroupBox1;
  QLabel* Label1;  // "maximum"
  QLineEdit* edtMaxScale;
  QLabel* Label2;  // "minimum"
  QLineEdit* edtMinScale;
  QPushButton* BitBtn1;  // OK, modal result 1
  QPushButton* BitBtn2;  // Cancel, modal result 2
};

extern QPointer<TfrmSetupScale> frmSetupScale;
