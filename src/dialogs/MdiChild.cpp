#include "MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace {

bool SitsAt(const QMdiArea& area, const QMdiSubWindow& window, QPoint place) {
  for (QMdiSubWindow* other : area.subWindowList()) {
    if (other == &window || !other->isVisible() || other->isMinimized() || other->isMaximized()) continue;
    if (other->pos() == place) return true;
  }
  return false;
}

QPoint SystemPlace(const QMdiArea& area, const QMdiSubWindow& window, QSize room) {
  // The step is the height of the title bar: each window of the cascade shows the one below's.
  const int step = std::max(window.contentsMargins().top(), 1);
  const int lastX = room.width() - window.width();
  const int lastY = room.height() - window.height();
  for (int k = 0; k * step <= lastX && k * step <= lastY; ++k) {
    const QPoint place(k * step, k * step);
    if (!SitsAt(area, window, place)) return place;
  }
  return {0, 0};
}

}  // namespace

QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, QSize clientSize, MdiPlace place,
                            Qt::WindowFlags flags) {
  QMdiSubWindow* sub = AddMdiChild(area, form, clientSize, place, flags);
  ShowAddedMdiChild(*sub);
  return sub;
}

QMdiSubWindow* AddMdiChild(QMdiArea& area, QWidget& form, QSize clientSize, MdiPlace place,
                           Qt::WindowFlags flags) {
  QMdiSubWindow* sub = area.addSubWindow(&form, flags);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  // The area would size an unsized child to its size hint, a fraction of a chart's or a grid's
  // designed size; the frame is the child's margins around the form.
  sub->resize(clientSize.grownBy(sub->contentsMargins()));
  PlaceMdiChild(*sub, place);
  return sub;
}

void ShowAddedMdiChild(QMdiSubWindow& window) {
  window.show();
  // A new window is the one the user works in next, as the system makes it.
  if (QMdiArea* area = window.mdiArea()) area->setActiveSubWindow(&window);
}

void PlaceMdiChild(QMdiSubWindow& window, MdiPlace place) {
  QMdiArea* area = window.mdiArea();
  if (!area) return;
  const QSize room = area->viewport()->size();
  const int lastX = std::max(room.width() - window.width(), 0);
  const int lastY = std::max(room.height() - window.height(), 0);
  switch (place.kind) {
    case MdiPlace::Kind::BySystem:
      window.move(SystemPlace(*area, window, room));
      break;
    case MdiPlace::Kind::Centred:
      window.move(lastX / 2, lastY / 2);
      break;
    case MdiPlace::Kind::At:
      window.move(std::clamp(place.at.x(), 0, lastX), std::clamp(place.at.y(), 0, lastY));
      break;
  }
}

void BringToFront(QWidget& frame) {
  if (auto* sub = qobject_cast<QMdiSubWindow*>(&frame); sub && sub->mdiArea()) {
    sub->mdiArea()->setActiveSubWindow(sub);
    // The active child may stand behind another already (one raised without being activated).
    sub->raise();
    return;
  }
  frame.raise();
  frame.activateWindow();
}

QMdiArea* MdiAreaOf(QWidget* owner) {
  if (!owner) return nullptr;
  if (auto* area = qobject_cast<QMdiArea*>(owner)) return area;
  return owner->window()->findChild<QMdiArea*>();
}

MdiActivation::MdiActivation(QMdiArea* area) : area_(area) {
  if (area) current_ = area->currentSubWindow();
}

void MdiActivation::GiveBack() const {
  if (!area_ || !current_ || current_->mdiArea() != area_) return;
  area_->setActiveSubWindow(current_);
}

void MdiActivation::GiveBackAfterLeaving(QMdiSubWindow& progress) const {
  if (QMdiArea* area = progress.mdiArea()) area->removeSubWindow(&progress);
  GiveBack();
}
