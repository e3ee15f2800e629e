#pragma once
// The print choice window: print the graph or the table, or cancel.
#include <QPointer>

#include "ModalForm.h"

class QLabel;
class QPushButton;

class TfrmPrintOption : public TModalForm {
  Q_OBJECT
 public:
  explicit TfrmPrintOption(QWidget* owner);
  ~TfrmPrintOption() override;

  QLabel* Image1;        // a small line chart
  QLabel* Image2;        // a small table of dated readings
  QPushButton* Button1;  // "Print Graph", modal result 1
  QPushButton* Button2;  // "Print Text", modal result 3
  QPushButton* Button3;  // "Cancel", modal result 2
};

extern QPointer<TfrmPrintOption> frmPrintOption;
