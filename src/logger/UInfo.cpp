#include "UInfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>

#include "MdiChild.h"
#include "ModalForm.h"

QPointer<TfrmInfo> frmInfo;

TfrmInfo::TfrmInfo(QMdiArea* clientArea) : activation_(clientArea) {
  setObjectName(QStringLiteral("frmInfo"));
  setWindowTitle(QStringLiteral("Information"));
  setFont(FormFont());
  // A fixed border with a title and nothing to click: no close box, no resizing.
  setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  auto* body = new QWidget;
  Label1 = Place(new QLabel(QStringLiteral("Preparing to load ....."), body), "Label1", {16, 16, 193, 16});
  body->setFixedSize(229, 46);
  setWidget(body);
  if (clientArea) clientArea->addSubWindow(this);
  // A title and nothing to click (the area sets its own flags when it takes the window in).
  setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  adjustSize();
  setFixedSize(size());
  PlaceMdiChild(*this, MdiPlace::Centred());
  show();
}

// The set-up window, not the area's first child, is active again.
TfrmInfo::~TfrmInfo() { activation_.GiveBackAfterLeaving(*this); }

void TfrmInfo::closeEvent(QCloseEvent* event) { event->ignore(); }

void FreeInfoWindow(QPointer<TfrmInfo>& window) {
  delete window.data();
  window = nullptr;
}
