#include "MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, QSize clientSize, std::optional<QPoint> place,
                            Qt::WindowFlags flags) {
  QMdiSubWindow* sub = area.addSubWindow(&form, flags);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // The area would size an unsized child to its size hint, a fraction of a chart's or a grid's
  // designed size; the frame is the child's margins around the form.
  sub->resize(clientSize.grownBy(sub->contentsMargins()));
  if (place) sub->move(*place);
  sub->show();
  return sub;
}
