/*
 * Asks for the row range of an export or print in the scope dialog and turns its two edit texts
 * into a range counted from 1.
 */
#include "RowRange.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <memory>
#include <utility>

#include "NumberFormat.h"
#include "ShowMessage.h"
#include "UScope.h"

// For "-5" and "3" with a limit of 100 this gives 3 to 5. For "0" and "2000" it gives 1 to 100.
RowRange SelectedRange(const QString& fromText, const QString& toText, int upperLimit) {
  int64_t from = StrToInt(fromText);
  int64_t to = StrToInt(toText);
  if (from < 0) from = -from;
  if (to < 0) to = -to;
  if (from > to) std::swap(from, to);
  if (to > upperLimit) to = upperLimit;
  if (from == 0) from = 1;
  return {from, to};
}

std::optional<RowRange> TakeRange(QWidget* owner, const QString& caption, int allTo, int upperLimit) {
  // Freed when the range is taken, unless its owner went first and took it along.
  frmScope = new TfrmScope(owner);
  struct FreeDialog {
    ~FreeDialog() { delete frmScope.data(); }
  } freeDialog;
  TfrmScope* dialog = frmScope;
  dialog->setWindowTitle(caption);
  dialog->GroupBox1->show();
  dialog->BitBtn1->show();
  dialog->BitBtn2->show();
  dialog->SText1->hide();
  dialog->SText2->hide();
  dialog->Progress1->hide();
  dialog->edtSelFrom->setText(QStringLiteral("1"));
  dialog->edtSelTo->setText(QString::number(allTo));
  // The dialog may be freed with its owner while it is modal, so the global pointer is checked
  // before its widgets are read.
  if (dialog->ShowModal() != 1 || !frmScope) return std::nullopt;
  if (dialog->radAll->isChecked()) return RowRange{1, allTo};
  try {
    return SelectedRange(dialog->edtSelFrom->text(), dialog->edtSelTo->text(), upperLimit);
  } catch (const EConvertError&) {
    ShowMessage(QStringLiteral("invalid integer"));
    return std::nullopt;
  }
}
