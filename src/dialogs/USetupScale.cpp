/*
 * Builds the stay-on-top Setup Scale dialog: two edits for a chart's vertical maximum and minimum
 * inside a group box, plus OK and Cancel buttons. The form only lays them out, and its caller
 * fills and reads the edits.
 */
#include "USetupScale.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QPointer<TfrmSetupScale> frmSetupScale;

TfrmSetupScale::TfrmSetupScale(QWidget* owner) : TModalForm(owner) {
  setObjectName(QStringLiteral("frmSetupScale"));
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  setWindowTitle(QStringLiteral("SETUP SCALE"));
  setFont(FormFont(14));
  // A client height of 198 leaves room below the group box, which ends at 130, for the buttons at
  // 152 to 177.
  SetClientSize(this, 334, 198);

  GroupBox1 = Place(new QGroupBox(QStringLiteral("Vertical maximum and minimum scale setup"), this),
                    "GroupBox1", {4, 10, 326, 120});
  Label1 = Place(new QLabel(QStringLiteral("maximum"), GroupBox1), "Label1", {40, 36, 90, 22});
  edtMaxScale = Place(new QLineEdit(GroupBox1), "edtMaxScale", {140, 34, 120, 24});
  Label2 = Place(new QLabel(QStringLiteral("minimum"), GroupBox1), "Label2", {40, 76, 90, 22});
  edtMinScale = Place(new QLineEdit(GroupBox1), "edtMinScale", {140, 74, 120, 24});
  BitBtn1 = Place(MakeOkButton(this, this), "BitBtn1", {72, 152, 75, 25});
  BitBtn2 = Place(MakeCancelButton(this, this), "BitBtn2", {188, 152, 75, 25});
}

TfrmSetupScale::~TfrmSetupScale() = default;
