#include "UDecodeProcess.h"

#include <QProgressBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "ModalForm.h"

QPointer<TfrmDecodeProcess> frmDecodeProcess;

namespace {

// The decoding window's bar. Nothing else is painted while a set is decoded, so each step is
// painted at once. A step repaints only the stretch between the old and the new end of the fill,
// with the few pixels of the fill's rounded end on either side: in the style the program draws
// with, nothing else of the bar changes. Whatever else asks for a paint (showing the window, an
// expose) paints the whole bar.
class StepBar : public QProgressBar {
 public:
  explicit StepBar(QWidget* parent) : QProgressBar(parent) {}

  void Step(int value) {
    if (value == this->value()) return;
    if (!PaintsInStretches()) {
      setValue(value);
      return;
    }
    const QRect stretch = Between(this->value(), value);
    // The bar's own repaint, when it asks for one, is let go by: opaque meanwhile, the bar keeps
    // what the last paint left there, and the window beneath is not painted either.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    deferring_ = true;
    deferred_ = false;
    setValue(value);
    deferring_ = false;
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (deferred_) repaint(stretch);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (deferring_) {
      deferred_ = true;
      return;
    }
    QProgressBar::paintEvent(event);
  }

 private:
  // The one style whose bar is known to change only where its fill ends; drawn left to right,
  // without text.
  bool PaintsInStretches() const {
    return style()->objectName() == QLatin1String("fusion") && orientation() == Qt::Horizontal &&
           !invertedAppearance() && !isTextVisible() && isVisible() && maximum() > minimum();
  }

  // The part of the bar that differs between a fill up to `from` and one up to `to`.
  QRect Between(int from, int to) const {
    constexpr int kEnd = 8;  // the fill's rounded end, outline and highlight
    auto end = [this](int value) {
      const double part =
          (static_cast<double>(value) - minimum()) / (static_cast<double>(maximum()) - minimum());
      return static_cast<int>(std::lround(std::clamp(part, 0.0, 1.0) * width()));
    };
    const int left = std::min(end(from), end(to)) - kEnd;
    const int right = std::max(end(from), end(to)) + kEnd;
    return QRect(QPoint(left, 0), QPoint(right, height() - 1)).intersected(rect());
  }

  bool deferring_ = false;
  bool deferred_ = false;
};

}  // namespace

TfrmDecodeProcess::TfrmDecodeProcess(QMdiArea* clientArea, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      activation_(clientArea) {
  setObjectName(QStringLiteral("frmDecodeProcess"));
  setWindowTitle(QStringLiteral("decoding data"));
  setFont(FormFont());
  SetClientSize(this, 397, 74);
  ProgressBar1 = Place(new StepBar(this), "ProgressBar1", {8, 8, 381, 17});
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  CentreOnScreen(this);
}

TfrmDecodeProcess::~TfrmDecodeProcess() {
  hide();
  activation_.GiveBack();
}

void TfrmDecodeProcess::SetPosition(int value) { static_cast<StepBar*>(ProgressBar1)->Step(value); }
