// The chart's actions and the dialogs it opens.
#include "PESGraph.h"

#include <QPointer>
#include <stdexcept>

#include "ChartPrintDialog.h"
#include "CustomizeDialog.h"
#include "Errors.h"

#define CHART_INT(Name) state_.at<int32_t>(KV527_ATTR(Name))

// ---- Actions -----------------------------------------------------------------------------------------

void PESGraph::PEactions(int action) {
  switch (action) {
    case sgReinitAndReset:
      ResetImage();
      InvalidateImage();
      break;
    case sgResetImage:
      ResetImage();
      break;
    case sgInvalidateImage:
      InvalidateImage();
      break;
    case sgCustomize:
      Customize();
      break;
    case sgPrintDialog:
      PrintDialog();
      break;
    case sgUndoZoom:
      UndoZoom();
      break;
    default:
      break;
  }
}

namespace {
// A dialog of the chart, freed when its command ends. The chart's window may be closed while the
// dialog runs its modal loop, which frees the dialog with it; then nothing is freed twice.
template <class Dialog>
struct ChartDialog {
  template <class... Args>
  explicit ChartDialog(Args&&... args) : dialog(new Dialog(std::forward<Args>(args)...)) {}
  ~ChartDialog() { delete dialog.data(); }
  ChartDialog(const ChartDialog&) = delete;
  ChartDialog& operator=(const ChartDialog&) = delete;
  QPointer<Dialog> dialog;
};
}  // namespace

void PESGraph::Customize() {
  QPointer<PESGraph> self(this);
  dialogResult_ = 0;
  ChartDialog<TCustomizeDialog> customize(state_, this);
  const bool ok = customize.dialog->exec() == QDialog::Accepted;
  if (!self || !customize.dialog) return;
  if (ok) {
    customize.dialog->ApplyTo(state_);
    CHART_INT(UserChangeFlag) = 1;
    dialogResult_ = 1;
    ResetImage();
    InvalidateImage();
  }
  emit OnCustomizeDlg();
}

void PESGraph::PrintDialog() {
  QPointer<PESGraph> self(this);
  ChartDialog<TChartPrintDialog> print(this);
  if (print.dialog->exec() != QDialog::Accepted || !self || !print.dialog) return;
  // A page that never came out (a file that cannot be written) is said, not passed over.
  if (!print.dialog->Print(*this))
    throw std::runtime_error(QStringLiteral("Cannot print to %1.").arg(print.dialog->Target()).toStdString());
}
