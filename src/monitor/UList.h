#pragma once
// A list window: a string grid in an MDI child. Captioned "Tabular" it is the real-time list that
// the watchdog's samples fill; lists opened from text files use the same window.
#include <QPointer>
#include <QWidget>

#include "SharedRecords.h"
#include "StringGrid.h"

class QMdiArea;
class QMdiSubWindow;

class TfrmList : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmList(TOpenWindows& openWindows, QWidget* parent = nullptr);
  ~TfrmList() override;

  // The size of the grid's area as designed.
  static const QSize kClientSize;

  // Puts the list into the MDI area at its designed size, where the system places it.
  void ShowInMdiArea(QMdiArea& area);
  // The window that holds the list: its MDI subwindow, or the list itself.
  QWidget* Frame() const;
  // Back from minimised.
  void Restore();

  // The seven columns of samples with their headers and widths; run when the window is first shown.
  void FormShow();

  TStringGrid* Grid1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  TOpenWindows& openWindows_;
  QPointer<QMdiSubWindow> sub_;
  bool shown_ = false;
};
