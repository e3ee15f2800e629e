/*
 * The print progress window pairs a bar from 0 to 100 with a Cancel button that stores 2. When it
 * is destroyed, it hands activation back to the MDI child recorded as it was made.
 */
#include "UPrintProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

QPointer<TfrmPrintProgress> frmPrintProgress;

// The child that is current in the owner's MDI area is recorded now, while the progress window
// comes up.
TfrmPrintProgress::TfrmPrintProgress(QWidget* owner) : TModalForm(owner), activation_(MdiAreaOf(owner)) {
  setObjectName(QStringLiteral("frmPrintProgress"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Print Progress"));
  SetOuterSize(this, 192, 105);

  Label1 = Place(new QLabel(QStringLiteral("printing ....."), this), "Label1", {8, 6, 168, 16});
  ProgressBar1 = Place(new QProgressBar(this), "ProgressBar1", {8, 24, 168, 14});
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  BitBtn1 = Place(MakeCancelButton(this, this), "BitBtn1", {54, 44, 75, 25});
  CentreOnScreen(this);
}

TfrmPrintProgress::~TfrmPrintProgress() {
  // The window is hidden before the recorded child is made active again.
  hide();
  activation_.GiveBack();
}
