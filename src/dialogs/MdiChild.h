#pragma once
// Forms shown as child windows of the main window's MDI area.
#include <QPoint>
#include <QSize>
#include <Qt>
#include <optional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Puts `form` into `area` as a child window that frees itself when closed, gives the form (the
// window's client area) `clientSize`, the size it was designed with, and shows it at `place`, or
// where the area places it. A caller that wants another size sets the frame's geometry afterwards.
QMdiSubWindow* ShowMdiChild(QMdiArea& area, QWidget& form, QSize clientSize,
                            std::optional<QPoint> place = std::nullopt,
                            Qt::WindowFlags flags = Qt::SubWindow);
