/*
 * Builds the chart's customization dialog from a chart state and writes the edited values back
 * into a state. The constructor fills one tab per page from the state: style and fonts always,
 * series and axes only when the state's AllowSubsetsPage and AllowAxisPage attributes are
 * non-zero. Colours are held in the dialog's own QColor members, which the colour buttons edit
 * through pointers. ApplyTo then copies the widgets back, telling whether the optional pages exist
 * by checking edtSubsetLabel and cmbYScale. It writes the quick style only when its choice differs
 * from the one first shown, and the gradient colours only after a gradient button was clicked.
 */
#include "CustomizeDialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ChartLook.h"
#include "Errors.h"

using kv527::chartstate::ChartState;

namespace {
// More series than this are left to the chart's own colours; the page would not fit them.
constexpr int kSubsetRows = 16;

// The position of each name is the quick-style value: the stored style selects the row, and the
// chosen row is passed to ApplyQuickStyle. Reordering the list changes which style each name
// stands for.
const char* const kQuickStyles[kQuickStyleCount] = {
    "Light, inset",  "Light, shadow",  "Light, line",  "Light, no border",
    "Medium, inset", "Medium, shadow", "Medium, line", "Medium, no border",
    "Dark, inset",   "Dark, shadow",   "Dark, line",   "Dark, no border"};
// The position of each name is the stored line type: the series page shows the stored value as
// this index and ApplyTo writes the index back.
const char* const kLineTypes[kLineTypeCount] = {"Thin solid",   "Dash",         "Dot",        "Dash dot",
                                                "Dash dot dot", "Medium solid", "Thick solid"};

// A list of `count` choices; a stored value outside it shows as the first.
QComboBox* Choice(QWidget* parent, const char* name, const char* const* items, size_t count, int current) {
  auto* box = new QComboBox(parent);
  if (name) box->setObjectName(QLatin1String(name));
  for (size_t i = 0; i < count; ++i) box->addItem(QString::fromLatin1(items[i]));
  // A stored value outside the list falls back to the first item; for the 12 quick styles, both -1
  // and 12 select row 0.
  box->setCurrentIndex(current >= 0 && current < box->count() ? current : 0);
  return box;
}

// The initializer list lives until the end of the caller's full expression, and the items are
// copied into the box before returning, so borrowing its array is enough.
QComboBox* Choice(QWidget* parent, const char* name, std::initializer_list<const char*> items, int current) {
  return Choice(parent, name, items.begin(), items.size(), current);
}

void ShowSwatch(QPushButton* button, const QColor& color) {
  // A 28×14 pixmap filled with the colour serves as the button's swatch icon.
  QPixmap swatch(28, 14);
  swatch.fill(color);
  button->setIcon(QIcon(swatch));
  button->setIconSize(swatch.size());
}

// A button that shows a colour and lets the user pick another.
QPushButton* ColorButton(QWidget* parent, const char* name, QColor* color) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  ShowSwatch(button, *color);
  // `parent` is the connection's context, so the slot is dropped when the page is destroyed.
  QObject::connect(button, &QPushButton::clicked, parent, [button, color] {
    Guarded([button, color] {
      const QColor picked = QColorDialog::getColor(*color, button->window());
      // A cancelled colour dialog returns an invalid colour, and the stored colour and swatch are
      // then left as they were.
      if (!picked.isValid()) return;
      *color = picked;
      ShowSwatch(button, picked);
    });
  });
  return button;
}

// Reads an integer attribute of the state by its key.
int Attr(const ChartState& s, int key) { return s.at<int32_t>(key); }
}  // namespace

TCustomizeDialog::TCustomizeDialog(const ChartState& state, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CustomizeDialog"));
  setWindowTitle(QStringLiteral("Customization"));
  setModal(true);
  auto* column = new QVBoxLayout(this);
  Pages = new QTabWidget(this);
  column->addWidget(Pages);
  AddStylePage(state);
  AddFontPage(state);
  // The optional pages are built only when their attribute is set, which leaves their widget
  // members null or empty. ApplyTo relies on that.
  if (Attr(state, KV527_ATTR(AllowSubsetsPage)) != 0) AddSubsetsPage(state);
  if (Attr(state, KV527_ATTR(AllowAxisPage)) != 0) AddAxisPage(state);

  column->addWidget(OkCancelButtons(this, BitBtnOK, BitBtnCancel));
}

QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel) {
  auto* buttons = new QDialogButtonBox(dialog);
  ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("BitBtnOK"));
  ok->setDefault(true);
  cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BitBtnCancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

void TCustomizeDialog::AddStylePage(const ChartState& state) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  edtMainTitle = new QLineEdit(QStr(state.MainTitle()), page);
  edtMainTitle->setObjectName(QStringLiteral("edtMainTitle"));
  edtSubTitle = new QLineEdit(QStr(state.SubTitle()), page);
  edtSubTitle->setObjectName(QStringLiteral("edtSubTitle"));
  cmbPlottingMethod = Choice(page, "cmbPlottingMethod", {"Line", "Spline"}, state.PlottingMethod(0));
  cmbGridStyle = Choice(page, "cmbGridStyle", {"Thin", "Thick", "Dot", "Dash"}, state.GridStyle());
  quickStyle_ = state.QuickStyle();
  cmbQuickStyle = Choice(page, "cmbQuickStyle", kQuickStyles, kQuickStyleCount, quickStyle_);
  cmbDeskGradient =
      Choice(page, "cmbDeskGradient", {"None", "Vertical", "Horizontal"}, state.DeskGradientStyle());
  // The stored 32-bit gradient colours become QColors for the buttons. ApplyTo converts them back
  // with ChartColorValue.
  gradientStart_ = ChartColor(static_cast<uint32_t>(Attr(state, KV527_ATTR(DeskGradientStart))));
  gradientEnd_ = ChartColor(static_cast<uint32_t>(Attr(state, KV527_ATTR(DeskGradientEnd))));
  btnGradientStart = ColorButton(page, "btnGradientStart", &gradientStart_);
  btnGradientEnd = ColorButton(page, "btnGradientEnd", &gradientEnd_);
  // Qt runs these slots after ColorButton's own picking slot, since that one was connected first.
  // The flag is set even when the colour dialog is cancelled, in which case ApplyTo writes the
  // unchanged colours back.
  connect(btnGradientStart, &QPushButton::clicked, this, [this] { gradientChanged_ = true; });
  connect(btnGradientEnd, &QPushButton::clicked, this, [this] { gradientChanged_ = true; });
  auto* gradientColours = new QHBoxLayout;
  gradientColours->addWidget(btnGradientStart);
  gradientColours->addWidget(btnGradientEnd);
  gradientColours->addStretch(1);

  form->addRow(QStringLiteral("Main title"), edtMainTitle);
  form->addRow(QStringLiteral("Subtitle"), edtSubTitle);
  form->addRow(QStringLiteral("Plotting method"), cmbPlottingMethod);
  form->addRow(QStringLiteral("Grid style"), cmbGridStyle);
  form->addRow(QStringLiteral("Quick style"), cmbQuickStyle);
  form->addRow(QStringLiteral("Desk gradient"), cmbDeskGradient);
  form->addRow(QStringLiteral("Gradient colours"), gradientColours);
  Pages->addTab(page, QStringLiteral("Style"));
}

void TCustomizeDialog::AddFontPage(const ChartState& state) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  auto fontBox = [page](const char* name, const std::u16string& face) {
    auto* box = new QFontComboBox(page);
    box->setObjectName(QLatin1String(name));
    // A series with no stored face name shows DejaVu Sans. ApplyTo then writes that family back as
    // the chart's font.
    box->setCurrentFont(QFont(face.empty() ? QStringLiteral("DejaVu Sans") : QStr(face)));
    return box;
  };
  cmbTitleFont = fontBox("cmbTitleFont", state.MainTitleFont());
  cmbSubTitleFont = fontBox("cmbSubTitleFont", state.SubTitleFont());
  cmbLabelFont = fontBox("cmbLabelFont", state.LabelFont());
  chkTitleBold = new QCheckBox(QStringLiteral("Bold title"), page);
  chkTitleBold->setObjectName(QStringLiteral("chkTitleBold"));
  chkTitleBold->setChecked(Attr(state, KV527_ATTR(MainTitleBold)) != 0);
  // The text-size attribute is used directly as the row index, so a value outside 0–2 shows as
  // Large.
  cmbTextSize = Choice(page, "cmbTextSize", {"Large", "Medium", "Small"}, Attr(state, KV527_ATTR(FontSize)));
  form->addRow(QStringLiteral("Title font"), cmbTitleFont);
  form->addRow(QString(), chkTitleBold);
  form->addRow(QStringLiteral("Subtitle font"), cmbSubTitleFont);
  form->addRow(QStringLiteral("Label font"), cmbLabelFont);
  form->addRow(QStringLiteral("Text size"), cmbTextSize);
  Pages->addTab(page, QStringLiteral("Fonts"));
}

void TCustomizeDialog::AddSubsetsPage(const ChartState& state) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("SubsetsPage"));
  auto* grid = new QGridLayout(page);
  // The page shows at most kSubsetRows series. A state with 20 series gets 16 rows, and ApplyTo
  // leaves series 17 to 20 untouched.
  const int rows = std::clamp(state.Subsets(), 0, kSubsetRows);
  const auto& colors = state.SubsetColors();
  const auto& types = state.SubsetLineTypes();
  // Resizing before the loop ensures the vector never reallocates while the colour buttons hold
  // pointers into it.
  subsetColors_.resize(static_cast<size_t>(rows));
  for (int s = 0; s < rows; ++s) {
    const size_t i = static_cast<size_t>(s);
    auto* label = new QLineEdit(QStr(state.SubsetLabels().label(i)), page);
    // A series with no stored colour starts at the same PEargb value that ApplyTo pads the colour
    // list with.
    subsetColors_[i] = ChartColor(i < colors.size() ? colors[i] : PEargb(255, 0, 0, 0));
    auto* color = ColorButton(page, "btnSubsetColor", &subsetColors_[i]);
    // A series without a stored line type starts at ltThinSolid. These boxes get no object name,
    // since there is one per row.
    auto* type = Choice(page, nullptr, kLineTypes, kLineTypeCount,
                        i < types.size() ? static_cast<int>(types[i]) : ltThinSolid);
    grid->addWidget(label, s, 0);
    grid->addWidget(color, s, 1);
    grid->addWidget(type, s, 2);
    edtSubsetLabel.push_back(label);
    btnSubsetColor.push_back(color);
    cmbSubsetLineType.push_back(type);
  }
  // Stretching the row after the last one keeps the series rows packed at the top.
  grid->setRowStretch(rows, 1);
  Pages->addTab(page, QStringLiteral("Subsets"));
}

void TCustomizeDialog::AddAxisPage(const ChartState& state) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("AxisPage"));
  auto* form = new QFormLayout(page);
  // Only sgManualMinAndMax is shown as manual. Any other stored mode shows as Automatic, and
  // ApplyTo writes sgNoManualScale for it.
  cmbYScale = Choice(page, "cmbYScale", {"Automatic", "Manual minimum and maximum"},
                     state.ManualScaleControlY(0) == sgManualMinAndMax ? 1 : 0);
  auto spin = [page](const char* name, double value) {
    auto* box = new QDoubleSpinBox(page);
    box->setObjectName(QLatin1String(name));
    box->setRange(-1e9, 1e9);
    box->setDecimals(3);
    // A NaN or infinite stored limit shows as 0, and ApplyTo writes that 0 back.
    box->setValue(std::isfinite(value) ? value : 0.0);
    return box;
  };
  edtMinY = spin("edtMinY", state.ManualMinY(0));
  edtMaxY = spin("edtMaxY", state.ManualMaxY(0));
  cmbXScale = Choice(page, "cmbXScale", {"Automatic", "Manual minimum and maximum"},
                     state.ManualScaleControlX() == sgManualMinAndMax ? 1 : 0);
  form->addRow(QStringLiteral("Y scale"), cmbYScale);
  form->addRow(QStringLiteral("Y minimum"), edtMinY);
  form->addRow(QStringLiteral("Y maximum"), edtMaxY);
  form->addRow(QStringLiteral("X scale"), cmbXScale);
  Pages->addTab(page, QStringLiteral("Axis"));
}

void TCustomizeDialog::ApplyTo(ChartState& state) const {
  state.setMainTitle(U16(edtMainTitle->text()));
  state.setSubTitle(U16(edtSubTitle->text()));
  state.setPlottingMethod(0, cmbPlottingMethod->currentIndex() == 1 ? sgSpline : sgLine);
  state.setGridStyle(cmbGridStyle->currentIndex());
  // The choice is compared with the style first shown, so a customized chart's colours are not
  // reset to the quick style's own just because OK was pressed.
  if (cmbQuickStyle->currentIndex() != quickStyle_) ApplyQuickStyle(state, cmbQuickStyle->currentIndex());
  state.setDeskGradientStyle(cmbDeskGradient->currentIndex());
  if (gradientChanged_) {
    state.at<int32_t>(KV527_ATTR(DeskGradientStart)) = static_cast<int32_t>(ChartColorValue(gradientStart_));
    state.at<int32_t>(KV527_ATTR(DeskGradientEnd)) = static_cast<int32_t>(ChartColorValue(gradientEnd_));
  }
  state.setMainTitleFont(U16(cmbTitleFont->currentFont().family()));
  state.setSubTitleFont(U16(cmbSubTitleFont->currentFont().family()));
  state.setLabelFont(U16(cmbLabelFont->currentFont().family()));
  state.at<int32_t>(KV527_ATTR(MainTitleBold)) = chkTitleBold->isChecked() ? 1 : 0;
  state.at<int32_t>(KV527_ATTR(FontSize)) = cmbTextSize->currentIndex();

  // Only the shown rows are written. Each list grows to the row count and is never shrunk: with 3
  // stored colours and 5 rows, two padding colours are added before all 5 are overwritten.
  if (!edtSubsetLabel.empty()) {
    auto& labels = state.SubsetLabels().items;
    auto& colors = state.SubsetColors();
    auto& types = state.SubsetLineTypes();
    const size_t n = edtSubsetLabel.size();
    if (labels.size() < n) labels.resize(n);
    if (colors.size() < n) colors.resize(n, PEargb(255, 0, 0, 0));
    if (types.size() < n) types.resize(n, ltThinSolid);
    for (size_t i = 0; i < n; ++i) {
      labels.set(i, U16(edtSubsetLabel[i]->text()));
      colors[i] = ChartColorValue(subsetColors_[i]);
      types[i] = static_cast<uint32_t>(cmbSubsetLineType[i]->currentIndex());
    }
  }
  // cmbYScale is set only when the axis page was built, and the other three axis widgets are built
  // with it.
  if (cmbYScale) {
    state.setManualScaleControlY(0, cmbYScale->currentIndex() == 1 ? sgManualMinAndMax : sgNoManualScale);
    state.setManualMinY(0, edtMinY->value());
    state.setManualMaxY(0, edtMaxY->value());
    state.setManualScaleControlX(cmbXScale->currentIndex() == 1 ? sgManualMinAndMax : sgNoManualScale);
  }
}
