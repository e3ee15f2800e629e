/*
 * TModalForm gives each dialog a modal result that its buttons set through SetButtonResult. While
 * ShowModal's exec loop runs, a non-zero result closes the window, and closeEvent runs FormClose
 * and ends the loop with that result, or with Cancel when none was set. Escape clicks only the
 * registered Cancel button, and reject goes through close, so every way out passes closeEvent. The
 * free functions build the standard buttons and set a window's font, size and place.
 */
#include "ModalForm.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "Errors.h"
#include "ShellPictures.h"

// Every form starts with the 11-pixel form font unless it sets its own.
TModalForm::TModalForm(QWidget* owner) : QDialog(owner) { setFont(FormFont()); }

namespace {
QString FormFamily() { return QStringLiteral("MS Sans Serif"); }
}  // namespace

QFont FormFont(int pixels) {
  QFont font(FormFamily());
  // Named in full, so that a label's own size of it falls back on nothing else than its window.
  font.setFamilies({FormFamily()});
  font.setPixelSize(pixels);
  return font;
}

QFont WithFormFallback(QFont font) {
  QStringList families{font.family()};
  // The control's own family comes first, then the form family unless they are the same: "Arial"
  // becomes {"Arial", "MS Sans Serif"}, while "MS Sans Serif" stays alone.
  if (families.first() != FormFamily()) families << FormFamily();
  font.setFamilies(families);
  return font;
}

void TModalForm::SetModalResult(int result) {
  modalResult_ = result;
  // Outside ShowModal's loop, or for mrNone, the result is only stored.
  if (inModalLoop_ && result != mrNone) close();
}

int TModalForm::ShowModal() {
  // This is reset so that a result from an earlier run cannot end this one at once.
  modalResult_ = mrNone;
  inModalLoop_ = true;
  // A form that frees itself on close may be gone when exec returns, so the flag is touched only
  // while the pointer still holds it.
  QPointer<TModalForm> self(this);
  const int result = exec();
  if (self) inModalLoop_ = false;
  return result;
}

void TModalForm::SetButtonResult(QAbstractButton* button, int result) {
  connect(button, &QAbstractButton::clicked, this,
          [this, result] { Guarded([&] { SetModalResult(result); }); });
}

void TModalForm::SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }

void TModalForm::closeEvent(QCloseEvent* event) {
  // Closing a modal window by its close box counts as Cancel.
  if (inModalLoop_ && modalResult_ == mrNone) modalResult_ = mrCancel;
  Guarded([this] { FormClose(); });
  event->accept();
  // For example, Cancel is clicked, SetModalResult(2) calls close, and done(2) makes ShowModal
  // return 2. The flag is cleared first, so a later close runs only FormClose.
  if (inModalLoop_) {
    inModalLoop_ = false;
    QDialog::done(modalResult_);
  }
}

void TModalForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Only a Cancel button answers Escape; without one the key does nothing.
    if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled()) cancelButton_->click();
    event->accept();
    return;
  }
  // Other keys, Enter for the default button among them, keep QDialog's handling.
  QDialog::keyPressEvent(event);
}

// A reject goes through closeEvent, so an unset result becomes Cancel and FormClose runs.
void TModalForm::reject() { close(); }

QPushButton* MakeStandardButton(QWidget* parent, bool ok) {
  auto* button = new QPushButton(ok ? QStringLiteral("OK") : QStringLiteral("Cancel"), parent);
  button->setIcon(ShellIcon(ok ? QStringLiteral("ok") : QStringLiteral("cancel")));
  button->resize(75, 25);
  return button;
}

QPushButton* MakeOkButton(TModalForm* form, QWidget* parent) {
  QPushButton* button = MakeStandardButton(parent, true);
  // Being the default button, OK answers Enter.
  button->setDefault(true);
  form->SetButtonResult(button, mrOk);
  return button;
}

QPushButton* MakeCancelButton(TModalForm* form, QWidget* parent) {
  QPushButton* button = MakeStandardButton(parent, false);
  form->SetButtonResult(button, mrCancel);
  // Registering the button lets Escape click it.
  form->SetCancelButton(button);
  return button;
}

// The size is fixed, so the user cannot resize the window.
void SetClientSize(QWidget* window, int width, int height) { window->setFixedSize(width, height); }

void SetOuterSize(QWidget* window, int width, int height) {
  constexpr int frameWidth = 8;
  constexpr int frameHeight = 27;
  // For example, an outer size of 328 by 183 gives a client area of 320 by 156.
  window->setFixedSize(width - frameWidth, height - frameHeight);
}

void CentreOnScreen(QWidget* window) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen the window stays where it is.
  if (!screen) return;
  const QRect area = screen->geometry();
  // For example, a 383-wide window on a 1920-wide screen starting at 0 gets x = 1537 / 2 = 768.
  window->move(area.x() + (area.width() - window->width()) / 2,
               area.y() + (area.height() - window->height()) / 2);
}
