/*
 * The print choice window shows two pictures above two buttons: Print Graph sets the result 1,
 * Print Text sets 3 and Cancel sets 2, and ShowModal returns that result.
 */
#include "UPrintOption.h"

#include <QLabel>
#include <QPushButton>

#include "ShellPictures.h"

QPointer<TfrmPrintOption> frmPrintOption;

TfrmPrintOption::TfrmPrintOption(QWidget* owner) : TModalForm(owner) {
  setObjectName(QStringLiteral("frmPrintOption"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("Print Option"));
  setWindowIcon(QIcon(ShellPicture(QStringLiteral("meter"))));
  // With the assumed frame of 8 by 27, this makes the client area 320 by 156 pixels.
  SetOuterSize(this, 328, 183);

  Image1 = Place(new QLabel(this), "Image1", {8, 8, 144, 79});
  Image1->setPixmap(ShellPicture(QStringLiteral("printgraph")));
  Image2 = Place(new QLabel(this), "Image2", {184, 10, 121, 76});
  Image2->setPixmap(ShellPicture(QStringLiteral("printtext")));

  const auto makeButton = [this](const char* name, const QString& caption, const QRect& place, int result) {
    auto* button = Place(new QPushButton(caption, this), name, place);
    SetButtonResult(button, result);
    return button;
  };
  Button1 = makeButton("Button1", QStringLiteral("Print Graph"), QRect(32, 94, 96, 25), 1);
  Button2 = makeButton("Button2", QStringLiteral("Print Text"), QRect(197, 94, 96, 25), 3);
  // Escape does nothing here, because Cancel is not registered with SetCancelButton; the close box
  // still yields mrCancel through closeEvent.
  Button3 = makeButton("Button3", QStringLiteral("Cancel"), QRect(236, 126, 75, 25), mrCancel);
  CentreOnScreen(this);
}

TfrmPrintOption::~TfrmPrintOption() = default;
