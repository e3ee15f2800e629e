#include "SharedStandardIcons.h"

QIcon SharedStandardIcons::standardIcon(StandardPixmap which, const QStyleOption* option,
                                        const QWidget* widget) const {
  // An option can ask for another direction or state: those pictures are made as asked.
  if (option) return QProxyStyle::standardIcon(which, option, widget);
  auto icon = icons_.constFind(which);
  if (icon == icons_.constEnd())
    icon = icons_.insert(which, QProxyStyle::standardIcon(which, nullptr, widget));
  return *icon;
}
