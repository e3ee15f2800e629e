#pragma once
// The pictures we draw for the toolbar, the dialog buttons and the print choice window (SVG
// sources in resources/shell), rendered at the size the program shows them.
#include <QIcon>
#include <QPixmap>
#include <QString>

// Renders the picture `name` (e.g. "open") at its own size, or at `size` when given.
QPixmap ShellPicture(const QString& name, QSize size = QSize());
// The greyed, flattened form of a picture, shown while its button is disabled.
QPixmap DisabledPicture(const QPixmap& picture);
// An icon with both forms: the picture itself and its disabled form.
QIcon ShellIcon(const QString& name);
QIcon ShellIcon(const QPixmap& picture);
