#pragma once
// The dialog windows' common behaviour: buttons that carry a modal result, a modal loop that ends
// when a button sets one, and the standard OK and Cancel buttons.
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QRect>

class QAbstractButton;
class QPushButton;

// The modal results the program's buttons carry; the other choice buttons use 3, 7 and 9.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

class TModalForm : public QDialog {
  Q_OBJECT
 public:
  explicit TModalForm(QWidget* owner);

  int ModalResult() const { return modalResult_; }
  // Shown modally, a non-zero result ends the modal loop; shown modeless, it is only stored, so a
  // progress window's caller finds 2 there once Cancel was clicked.
  void SetModalResult(int result);
  // Runs the modal loop and returns the modal result. A window that frees itself on close is gone
  // when this returns.
  int ShowModal();

  // A click on `button` sets `result`.
  void SetButtonResult(QAbstractButton* button, int result);
  // The button that answers the Escape key.
  void SetCancelButton(QAbstractButton* button);

 protected:
  // Runs while the window closes (by a button's result in the modal loop, the close box or close()).
  virtual void FormClose() {}
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  int modalResult_ = mrNone;
  bool inModalLoop_ = false;
  QPointer<QAbstractButton> cancelButton_;
};

// The standard buttons: caption, picture, size and their modal result on `form`. OK is the
// default button (Enter); Cancel answers Escape.
QPushButton* MakeOkButton(TModalForm* form, QWidget* parent);
QPushButton* MakeCancelButton(TModalForm* form, QWidget* parent);
// The look of those buttons alone, for a window that is no dialog (its caller wires the result).
QPushButton* MakeStandardButton(QWidget* parent, bool ok);

// Names a control and puts it in its place on its window, as a form designer would.
template <class Control>
Control* Place(Control* control, const char* name, const QRect& geometry) {
  control->setObjectName(QLatin1String(name));
  control->setGeometry(geometry);
  return control;
}

// The windows' usual font, unless a window names its own size.
QFont FormFont(int pixels = 11);
// A control's font of another family on such a window, falling back on the windows' usual one as
// the control's would. Qt spells a font anew wherever it is used (on a control it takes its window's
// families behind its own, in a painter on a picture or in metrics its own family alone), and looks
// each spelling up as a face of its own; a font that names its families itself is spelled, and
// looked up, once.
QFont WithFormFallback(QFont font);

// Fixes the size of the window's client area.
void SetClientSize(QWidget* window, int width, int height);
// Fixes the window's outer size, frame and title bar included, as far as the frame is known
// before the window is shown (a typical frame of 8 by 27 pixels is assumed).
void SetOuterSize(QWidget* window, int width, int height);
// Centres the window on the screen it will appear on.
void CentreOnScreen(QWidget* window);
