#pragma once
// The small status window execute-all shows while it runs: one line telling the step under way.
// It has no close box: the sequence that made it frees it, and writes to it until then.
#include <QMdiSubWindow>
#include <QPointer>

#include "MdiChild.h"

class QLabel;
class QMdiArea;

class TfrmInfo : public QMdiSubWindow {
  Q_OBJECT
 public:
  // Opens at once in `clientArea`, centred, with "Preparing to load .....".
  explicit TfrmInfo(QMdiArea* clientArea);
  ~TfrmInfo() override;

  QLabel* Label1;

 protected:
  // Only the sequence ends the window.
  void closeEvent(QCloseEvent* event) override;

 private:
  MdiActivation activation_;
};

// Execute-all's status window while the sequence runs.
extern QPointer<TfrmInfo> frmInfo;
// Frees the status window if it still exists and empties the reference.
void FreeInfoWindow(QPointer<TfrmInfo>& window);
