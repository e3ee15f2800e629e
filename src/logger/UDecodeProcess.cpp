/*
 * Builds the fixed-size, always-on-top "decoding data" dialog with a progress bar from 0 to 100
 * and no text, centred on the screen. Freeing it hides it first, then hands activation back to the
 * child window that `clientArea` had active before.
 */
#include "UDecodeProcess.h"

#include <QProgressBar>

#include "ModalForm.h"

// Set by the dialog's creator; being a QPointer, it empties itself once the dialog is freed.
QPointer<TfrmDecodeProcess> frmDecodeProcess;

TfrmDecodeProcess::TfrmDecodeProcess(QMdiArea* clientArea, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      activation_(clientArea) {
  setObjectName(QStringLiteral("frmDecodeProcess"));
  setWindowTitle(QStringLiteral("decoding data"));
  setFont(FormFont());
  SetClientSize(this, 397, 74);
  ProgressBar1 = Place(new QProgressBar(this), "ProgressBar1", {8, 8, 381, 17});
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  CentreOnScreen(this);
}

TfrmDecodeProcess::~TfrmDecodeProcess() {
  hide();
  activation_.GiveBack();
}
