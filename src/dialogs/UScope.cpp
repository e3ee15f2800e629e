/*
 * Builds the range dialog as a stay-on-top modal form. Every control except the two caption labels
 * starts hidden, so the caller picks the face: either the All/Select group with OK and Cancel, or
 * the progress bar with the byte counts. The constructor only lays the controls out and leaves
 * their values to the caller.
 */
#include "UScope.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

QPointer<TfrmScope> frmScope;

TfrmScope::TfrmScope(QWidget* owner) : TModalForm(owner) {
  setObjectName(QStringLiteral("frmScope"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setWindowTitle(QString());
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  setFont(font);
  SetClientSize(this, 375, 127);

  GroupBox1 = Place(new QGroupBox(this), "GroupBox1", {8, 4, 273, 115});
  radAll = Place(new QRadioButton(QStringLiteral("&All"), GroupBox1), "radAll", {12, 16, 120, 20});
  // All starts checked, so Select holds only if the user or the caller picks it.
  radAll->setChecked(true);
  radNo = Place(new QRadioButton(QStringLiteral("&Select"), GroupBox1), "radNo", {12, 44, 120, 20});
  Label1 = Place(new QLabel(QStringLiteral("&from"), GroupBox1), "Label1", {32, 78, 36, 20});
  edtSelFrom = Place(new QLineEdit(GroupBox1), "edtSelFrom", {70, 76, 72, 22});
  // The buddy makes the &f mnemonic of "&from" move focus to edtSelFrom; Label2 does the same for
  // edtSelTo.
  Label1->setBuddy(edtSelFrom);
  Label2 = Place(new QLabel(QStringLiteral("&to"), GroupBox1), "Label2", {154, 78, 24, 20});
  edtSelTo = Place(new QLineEdit(GroupBox1), "edtSelTo", {182, 76, 72, 22});
  Label2->setBuddy(edtSelTo);
  GroupBox1->hide();

  BitBtn1 = Place(MakeOkButton(this, this), "BitBtn1", {292, 16, 75, 25});
  BitBtn1->hide();
  BitBtn2 = Place(MakeCancelButton(this, this), "BitBtn2", {292, 52, 75, 25});
  BitBtn2->hide();
  Progress1 = Place(new QProgressBar(this), "Progress1", {16, 88, 260, 16});
  Progress1->setTextVisible(false);
  Progress1->hide();

  // SText1 and SText2 are never hidden here, so both faces show them unless the caller hides them.
  SText1 = Place(new QLabel(QStringLiteral("bytes received"), this), "SText1", {16, 20, 110, 18});
  SText2 = Place(new QLabel(QStringLiteral("total bytes"), this), "SText2", {16, 48, 110, 18});
  // The value labels keep their size whatever they show.
  lblBytesReceived = Place(new QLabel(this), "lblBytesReceived", {132, 20, 90, 18});
  lblBytesReceived->setFixedSize(90, 18);
  lblBytesReceived->hide();
  lblTotalBytes = Place(new QLabel(this), "lblTotalBytes", {132, 48, 90, 18});
  lblTotalBytes->setFixedSize(90, 18);
  lblTotalBytes->hide();
  // Centring comes last, after the client size and all the controls are set.
  CentreOnScreen(this);
}

TfrmScope::~TfrmScope() = default;
