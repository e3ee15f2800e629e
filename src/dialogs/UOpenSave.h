#pragma once
// The choice window of Open and Save: three choices whose captions the caller sets, and Cancel.
#include <QPointer>

#include "ModalForm.h"

class QPushButton;

class TfrmOpenSave : public TModalForm {
  Q_OBJECT
 public:
  explicit TfrmOpenSave(QWidget* owner);
  ~TfrmOpenSave() override;

  QPushButton* btnOpenSets;       // modal result 1
  QPushButton* btnOpenSingleSet;  // modal result 7
  QPushButton* btnOpenGraph;      // modal result 9
  QPushButton* Button1;           // "Cancel", modal result 2
};

extern QPointer<TfrmOpenSave> frmOpenSave;
