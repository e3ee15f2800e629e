/*
 * The Open/Save choice window has four stacked 330 by 36 buttons whose clicks set the modal result
 * 1, 7, 9 or 2, which ShowModal returns. Only Cancel gets its caption here.
 */
#include "UOpenSave.h"

#include <QPushButton>

QPointer<TfrmOpenSave> frmOpenSave;

TfrmOpenSave::TfrmOpenSave(QWidget* owner) : TModalForm(owner) {
  setObjectName(QStringLiteral("frmOpenSave"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  SetClientSize(this, 362, 216);

  const auto makeButton = [this](const char* name, int top, int result) {
    auto* button = Place(new QPushButton(this), name, {16, top, 330, 36});
    SetButtonResult(button, result);
    return button;
  };
  btnOpenSets = makeButton("btnOpenSets", 16, 1);
  btnOpenSingleSet = makeButton("btnOpenSingleSet", 64, 7);
  btnOpenGraph = makeButton("btnOpenGraph", 112, 9);
  // This button is not registered with SetCancelButton, so Escape does nothing; the close box
  // still gives 2.
  Button1 = makeButton("Button1", 160, mrCancel);
  Button1->setText(QStringLiteral("Cancel"));
  CentreOnScreen(this);
}

TfrmOpenSave::~TfrmOpenSave() = default;
