/*
 * Builds the progress sub-window inside the given MDI area: a 0 to 100 bar, a "bytes received"
 * label, and OK and Cancel buttons, all hidden until the caller shows the ones it needs. The
 * buttons only record modal result 1 or 2 for the caller to poll. Destruction hands activation
 * back through activation_.
 */
#include "UProgress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>

#include "Errors.h"
#include "MdiChild.h"
#include "ModalForm.h"

QPointer<TfrmProgress> frmProgress;

TfrmProgress::TfrmProgress(QMdiArea* clientArea) : activation_(clientArea) {
  setObjectName(QStringLiteral("frmProgress"));
  setFont(FormFont());
  auto* body = new QWidget;
  Progress1 = Place(new QProgressBar(body), "Progress1", {16, 40, 300, 16});
  Progress1->setRange(0, 100);
  Progress1->setTextVisible(false);
  SText1 = Place(new QLabel(QStringLiteral("bytes received"), body), "SText1", {16, 12, 300, 18});
  BitBtn1 = Place(MakeStandardButton(body, true), "BitBtn1", {80, 66, 75, 25});
  BitBtn2 = Place(MakeStandardButton(body, false), "BitBtn2", {180, 66, 75, 25});
  // Every control starts hidden, so a caller that shows nothing gets an empty window.
  for (QWidget* control : std::initializer_list<QWidget*>{Progress1, SText1, BitBtn1, BitBtn2})
    control->hide();
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { SetModalResult(mrOk); }); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { Guarded([this] { SetModalResult(mrCancel); }); });

  setWidget(body);
  // With no client area the window joins no MDI area, yet it is still sized, placed and shown.
  if (clientArea) clientArea->addSubWindow(this);
  resize(344, 136);
  PlaceMdiChild(*this, MdiPlace::Centred());
  show();
}

// The give-back runs while this window still exists, so the child that was active before it
// becomes active again.
TfrmProgress::~TfrmProgress() { activation_.GiveBackAfterLeaving(*this); }

void TfrmProgress::closeEvent(QCloseEvent* event) {
  event->ignore();
  Guarded([this] { showMinimized(); });
}
