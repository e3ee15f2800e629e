#pragma once
// The chart's customization dialog: the look that a chart template keeps (titles, plotting method,
// grid, quick style, desk gradient, fonts and text size) and, where the chart allows them, a page
// for the series and a page for the axes. It edits copies; OK's caller takes them over with ApplyTo.
#include <QColor>
#include <QDialog>
#include <vector>

#include "ChartState.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TCustomizeDialog : public QDialog {
  Q_OBJECT
 public:
  TCustomizeDialog(const kv527::chartstate::ChartState& state, QWidget* parent);

  // Writes what the dialog shows into the chart.
  void ApplyTo(kv527::chartstate::ChartState& state) const;

  QTabWidget* Pages = nullptr;
  QLineEdit* edtMainTitle = nullptr;
  QLineEdit* edtSubTitle = nullptr;
  QComboBox* cmbPlottingMethod = nullptr;
  QComboBox* cmbGridStyle = nullptr;
  QComboBox* cmbQuickStyle = nullptr;
  QComboBox* cmbDeskGradient = nullptr;
  QPushButton* btnGradientStart = nullptr;
  QPushButton* btnGradientEnd = nullptr;
  QFontComboBox* cmbTitleFont = nullptr;
  QFontComboBox* cmbSubTitleFont = nullptr;
  QFontComboBox* cmbLabelFont = nullptr;
  QCheckBox* chkTitleBold = nullptr;
  QComboBox* cmbTextSize = nullptr;
  // Series page (only when the chart allows it).
  std::vector<QLineEdit*> edtSubsetLabel;
  std::vector<QPushButton*> btnSubsetColor;
  std::vector<QComboBox*> cmbSubsetLineType;
  // Axis page (only when the chart allows it).
  QComboBox* cmbYScale = nullptr;
  QDoubleSpinBox* edtMinY = nullptr;
  QDoubleSpinBox* edtMaxY = nullptr;
  QComboBox* cmbXScale = nullptr;
  QPushButton* BitBtnOK = nullptr;
  QPushButton* BitBtnCancel = nullptr;

 private:
  void AddStylePage(const kv527::chartstate::ChartState& state);
  void AddFontPage(const kv527::chartstate::ChartState& state);
  void AddSubsetsPage(const kv527::chartstate::ChartState& state);
  void AddAxisPage(const kv527::chartstate::ChartState& state);

  int quickStyle_ = 0;
  QColor gradientStart_, gradientEnd_;
  bool gradientChanged_ = false;
  std::vector<QColor> subsetColors_;
};

// The OK and Cancel buttons of the chart's dialogs, accepting and rejecting the dialog.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
