#include "ActiveChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

ActiveChild ActiveChildWindow(const QMdiArea& area) {
  // currentSubWindow, not activeSubWindow: the latter is empty while a stay-on-top panel or a
  // dialog has the focus.
  QMdiSubWindow* sub = area.currentSubWindow();
  QWidget* child = sub ? sub->widget() : nullptr;
  if (!child) return {};
  const QLatin1String name(child->metaObject()->className());
  if (name == QLatin1String("TfrmDataLogger")) return {ChildKind::DataLogger, child};
  if (name == QLatin1String("TfrmGraph")) return {ChildKind::Graph, child};
  if (name == QLatin1String("TfrmList")) return {ChildKind::List, child};
  return {};
}
