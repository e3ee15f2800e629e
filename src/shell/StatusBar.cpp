#include "StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent, std::initializer_list<int> panelWidths) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  size_t index = 0;
  for (int width : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    // The last panel reaches to the end of the bar, as status bars do, so its text is never cut.
    const bool last = ++index == panelWidths.size();
    if (last) {
      panel->setMinimumWidth(width);
    } else {
      panel->setFixedWidth(width);
    }
    addWidget(panel, last ? 1 : 0);
    panels_.push_back(panel);
    widths_.push_back(width);
  }
}

QString TStatusBar::PanelText(int index) const {
  if (index < 0 || index >= PanelCount()) return QString();
  return panels_[index]->text();
}

void TStatusBar::SetPanelText(int index, const QString& text) {
  if (index < 0 || index >= PanelCount()) return;
  panels_[index]->setText(text);
}

int TStatusBar::PanelWidth(int index) const {
  if (index < 0 || index >= PanelCount()) return 0;
  return widths_[index];
}
