#include "StatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(QWidget* parent, std::initializer_list<int> panelWidths) : QStatusBar(parent) {
  setSizeGripEnabled(true);
  for (int width : panelWidths) {
    auto* panel = new QLabel(this);
    panel->setFixedWidth(width);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    addWidget(panel);
    panels_.push_back(panel);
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
  return panels_[index]->width();
}
