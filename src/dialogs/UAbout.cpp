#include "UAbout.h"

#include <QLabel>
#include <QPushButton>

#include "Errors.h"
#include "SharedRecords.h"
#include "ShellPictures.h"
#include "VersionInfo.h"

QPointer<TfrmAbout> frmAbout;

namespace {
QFont LabelFont(int pixels, bool bold, bool italic = false) {
  QFont font = FormFont(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}
}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner, TOpenWindows& openWindows, const QString& programFile)
    : TModalForm(owner), openWindows_(openWindows) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(QString());
  setWindowIcon(QIcon(ShellPicture(QStringLiteral("meter"))));
  setFont(FormFont(14));
  SetClientSize(this, 383, 117);

  Label3 = Place(new QLabel(QStringLiteral("KV527"), this), "Label3", {16, 8, 120, 26});
  Label3->setFont(LabelFont(20, true, true));
  Label3->setStyleSheet(QStringLiteral("color: blue"));
  // The splash's text line keeps its size whatever it shows.
  Label4 = Place(new QLabel(this), "Label4", {16, 40, 247, 31});
  Label4->setFixedSize(247, 31);
  Label1 = Place(new QLabel(QStringLiteral("Version:"), this), "Label1", {16, 82, 84, 24});
  Label1->setFont(LabelFont(18, true));
  Label2 = Place(new QLabel(this), "Label2", {104, 82, 160, 24});
  Label2->setFont(LabelFont(18, true));

  // Its own click closes the window, which is all the About box and the splash need of it.
  BitBtn1 = Place(MakeStandardButton(this, true), "BitBtn1", {292, 80, 75, 25});
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Guarded([this] { BitBtn1Click(); }); });

  VersionInfo1 = new TVersionInfo(this, programFile);
  VersionInfo1->SetFileVersionLabel(Label2);
  VersionInfo1->Loaded();

  // The window frees itself when closed.
  setAttribute(Qt::WA_DeleteOnClose);
  CentreOnScreen(this);
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::BitBtn1Click() { close(); }

void TfrmAbout::FormClose() {
  openWindows_.About = nullptr;
  // A closed splash counts as not open, even before it is freed.
  if (frmAbout == this) frmAbout = nullptr;
}
