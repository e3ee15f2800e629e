#pragma once
// A status bar of fixed-width text panels, addressed by index as the program writes them.
#include <QStatusBar>
#include <initializer_list>
#include <vector>

class QLabel;

class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  TStatusBar(QWidget* parent, std::initializer_list<int> panelWidths);

  int PanelCount() const { return static_cast<int>(panels_.size()); }
  // An index beyond the panels reads as empty and writes nothing.
  QString PanelText(int index) const;
  void SetPanelText(int index, const QString& text);
  // The width the panel was made with; the last panel may stretch beyond it.
  int PanelWidth(int index) const;

 private:
  std::vector<QLabel*> panels_;
  std::vector<int> widths_;
};
