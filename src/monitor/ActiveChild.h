#pragma once
// Which kind of window the user works in: the commands that act on "the active window" (Save,
// Print, Range, Graph Customization, Undo Zoom) tell the main window's children apart by their
// class name, as the program always has.
class QMdiArea;
class QWidget;

enum class ChildKind { None, DataLogger, Graph, List };

struct ActiveChild {
  ChildKind Kind = ChildKind::None;
  QWidget* Window = nullptr;  // the child's own window (not its MDI frame); null for None
};

// The current MDI child of `area` and its kind: "TfrmDataLogger", "TfrmGraph", "TfrmList", or
// None for any other child (the panel, the set-up window, a progress window) and for no child.
ActiveChild ActiveChildWindow(const QMdiArea& area);
