/*
 * The data logger window: a set list over a panel of extremes on the left, and a chart over a
 * record table on the right, each pane under a clickable caption and sized by splitters.
 * FillSetList fills the set list from the shared data set table, and clicking a set decodes it
 * from the table's image copy into the record table, the chart's three subsets and the extreme
 * labels, with a progress window open meanwhile. Clicking a table row moves the chart's cursor
 * line to that record. While a set is being shown the shared exchange is held, and while it is
 * busy, set-list clicks and closing are refused. Closing empties the data set table.
 */
#include "UDataLogger.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>
#include <memory>

#include "ChartData.h"
#include "ChartSetup.h"
#include "DataSetRecords.h"
#include "Errors.h"
#include "GridRows.h"
#include "ModalForm.h"
#include "PESGraph.h"
#include "UDecodeProcess.h"

namespace {

// The chart's blue cursor line.
constexpr uint32_t kCursorColour = PEargb(255, 0, 0, 255);
// Chart points a set gets at least.
constexpr int kMinChartPoints = 4;

// A bold, left-aligned label for one extreme value; ShowDataSet sets its text.
QLabel* ExtremeValue(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLabel* Caption(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// The sunken, centred caption over a pane; a press on it emits Click.
TStaticText* PaneCaption(QWidget* parent, const char* name, const QString& text) {
  auto* caption = new TStaticText(text, parent);
  caption->setObjectName(QLatin1String(name));
  return caption;
}

// A panel whose caption sits on top of the control that fills the rest.
QWidget* CaptionedPanel(QWidget* parent, const char* name, QWidget* caption, QWidget* body) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Reparenting hands the caption and body to the panel, so Qt deletes them with it.
  caption->setParent(panel);
  body->setParent(panel);
  column->addWidget(caption);
  column->addWidget(body, 1);
  return panel;
}

// Fills columns from 0 in list order; columns past the list are left as they are.
void SetRowTexts(TStringGrid& grid, int row, std::initializer_list<const char*> texts) {
  int col = 0;
  for (const char* text : texts) grid.SetCell(col++, row, QString::fromUtf8(text));
}

// Sets widths from column 0 in list order, truncated to int; for example a default of 64 and a
// factor of 1.2 give 76. Columns past the list keep their width.
void SetColumnWidths(TStringGrid& grid, int defaultWidth, std::initializer_list<double> factors) {
  int col = 0;
  for (double factor : factors) grid.SetColWidths(col++, static_cast<int>(defaultWidth * factor));
}

void EmptyRow(TStringGrid& grid, int row) {
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCell(c, row, QString());
}

// The two-digit parts of a rate: a "0" in front of a single digit, nothing cut from longer ones.
QString TwoDigits(int n) { return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n); }

}  // namespace

// Without autoFillBackground a QLabel does not paint its palette's Window colour, so the blue set
// in BuildControls and the colours set in HighlightPane would not show.
TStaticText::TStaticText(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAutoFillBackground(true);
}

// Click is emitted on every press, after the label's own handling.
void TStaticText::mousePressEvent(QMouseEvent* event) {
  QLabel::mousePressEvent(event);
  emit Click();
}

// The order matters: the widgets must exist before handlers connect to them, and FormCreate sizes
// the splitters that BuildControls made.
TfrmDataLogger::TfrmDataLogger(const LoggerServices& services, QWidget* parent)
    : QWidget(parent), services_(services), records_(services.Records) {
  setObjectName(QStringLiteral("frmDataLogger"));
  setWindowTitle(QStringLiteral("DATALOGGER"));
  setFont(FormFont());
  BuildControls();
  ConnectHandlers();
  // An error of the create step is shown and the window is made all the same.
  Guarded([this] { FormCreate(); });
}

TfrmDataLogger::~TfrmDataLogger() {
  // Cleared only if it still names this window, so another window registered there is left alone.
  if (records_.OpenWindows.DataLogger == this) records_.OpenWindows.DataLogger = nullptr;
}

void TfrmDataLogger::BuildControls() {
  StaticText1 = PaneCaption(this, "StaticText1", QStringLiteral("Data Sets"));
  // Blue with a white font until a pane is first highlighted.
  QPalette designed = StaticText1->palette();
  designed.setColor(QPalette::Window, Qt::blue);
  designed.setColor(QPalette::WindowText, Qt::white);
  StaticText1->setPalette(designed);
  Grid2 = new TStringGrid(this);
  Grid2->setObjectName(QStringLiteral("Grid2"));
  Grid2->SetColCount(5);
  Grid2->SetRowCount(2);
  Grid2->SetFixedColor(Qt::white);
  Grid2->SetRowSelect(true);
  Grid2->SetColSizing(true);

  // The extremes panel holds six caption/value pairs in two columns.
  Panel4 = new QWidget(this);
  Panel4->setObjectName(QStringLiteral("Panel4"));
  auto* extremes = new QGridLayout(Panel4);
  extremes->setContentsMargins(8, 4, 4, 4);
  T1MAX = Caption(Panel4, "T1MAX", QStringLiteral("%RH MAX"));
  T1MIN = Caption(Panel4, "T1MIN", QStringLiteral("%RH MIN"));
  T2MAX = Caption(Panel4, "T2MAX", QStringLiteral("Temp. MAX"));
  T2MIN = Caption(Panel4, "T2MIN", QStringLiteral("Temp. MIN"));
  Label2 = Caption(Panel4, "Label2", QStringLiteral("td MAX"));
  Label1 = Caption(Panel4, "Label1", QStringLiteral("td MIN"));
  lblT1MAX = ExtremeValue(Panel4, "lblT1MAX");
  lblT1MIN = ExtremeValue(Panel4, "lblT1MIN");
  lblT2MAX = ExtremeValue(Panel4, "lblT2MAX");
  lblT2MIN = ExtremeValue(Panel4, "lblT2MIN");
  lbltdMAX = ExtremeValue(Panel4, "lbltdMAX");
  lbltdMIN = ExtremeValue(Panel4, "lbltdMIN");
  const std::pair<QLabel*, QLabel*> rows[] = {{T1MAX, lblT1MAX}, {T1MIN, lblT1MIN},  {T2MAX, lblT2MAX},
                                              {T2MIN, lblT2MIN}, {Label2, lbltdMAX}, {Label1, lbltdMIN}};
  int row = 0;
  for (const auto& [caption, value] : rows) {
    extremes->addWidget(caption, row, 0);
    extremes->addWidget(value, row++, 1);
  }
  // The value column takes the spare width, and a stretching row under the last pair keeps the
  // pairs at the top.
  extremes->setColumnStretch(1, 1);
  extremes->setRowStretch(row, 1);

  leftSplitter_ = new QSplitter(Qt::Vertical, this);
  leftSplitter_->addWidget(Grid2);
  leftSplitter_->addWidget(Panel4);
  // With collapsing off, neither the set list nor the extremes can be dragged down to nothing.
  leftSplitter_->setChildrenCollapsible(false);
  Panel3 = CaptionedPanel(this, "Panel3", StaticText1, leftSplitter_);
  Panel3->resize(287, Panel3->height());

  StaticText3 = PaneCaption(this, "StaticText3", QStringLiteral("Graph"));
  PESGraph1 = new PESGraph(this);
  PESGraph1->setObjectName(QStringLiteral("PESGraph1"));
  Panel5 = CaptionedPanel(this, "Panel5", StaticText3, PESGraph1);
  StaticText4 = PaneCaption(this, "StaticText4", QStringLiteral("Tabular"));
  Grid1 = new TStringGrid(this);
  Grid1->setObjectName(QStringLiteral("Grid1"));
  Grid1->setToolTip(QStringLiteral("click to position this data on graph"));
  Grid1->SetColCount(7);
  Grid1->SetRowCount(2);
  Grid1->SetRowSelect(true);
  Grid1->SetColSizing(true);
  Panel6 = CaptionedPanel(this, "Panel6", StaticText4, Grid1);

  rightSplitter_ = new QSplitter(Qt::Vertical, this);
  rightSplitter_->addWidget(Panel5);
  rightSplitter_->addWidget(Panel6);
  rightSplitter_->setChildrenCollapsible(false);
  // The right pane is the splitter itself, not a panel around it.
  Panel2 = rightSplitter_;
  Panel2->setObjectName(QStringLiteral("Panel2"));

  auto* sides = new QSplitter(Qt::Horizontal, this);
  sides->addWidget(Panel3);
  sides->addWidget(Panel2);
  // On resizing, the extra width goes to the right side; the starting split is 287 to 1000.
  sides->setStretchFactor(1, 1);
  sides->setSizes({287, 1000});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(sides);
}

void TfrmDataLogger::ConnectHandlers() {
  // Turns a member handler into a slot that runs it inside Guarded, so its errors are shown and go
  // no further.
  auto guarded = [this](void (TfrmDataLogger::*handler)()) {
    return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
  };
  connect(StaticText1, &TStaticText::Click, this, guarded(&TfrmDataLogger::StaticText1Click));
  connect(StaticText3, &TStaticText::Click, this, guarded(&TfrmDataLogger::StaticText3Click));
  connect(StaticText4, &TStaticText::Click, this, guarded(&TfrmDataLogger::StaticText4Click));
  connect(PESGraph1, &PESGraph::OnClick, this, guarded(&TfrmDataLogger::PESGraph1Click));
  connect(PESGraph1, &PESGraph::OnZoomIn, this, guarded(&TfrmDataLogger::PESGraph1ZoomIn));
  connect(PESGraph1, &PESGraph::OnCustomizeDlg, this, guarded(&TfrmDataLogger::PESGraph1CustomizeDlg));
  connect(Grid1, &TStringGrid::Click, this, guarded(&TfrmDataLogger::Grid1Click));
  connect(Grid2, &TStringGrid::Click, this, guarded(&TfrmDataLogger::Grid2Click));
}

void TfrmDataLogger::ShowInMdiArea(QMdiArea& area, const QRect& restored) {
  // The state is read before the window gets its frame and then reapplied to the sub-window, so a
  // state set earlier (such as the maximised state from InitialDataLogger) carries over.
  const Qt::WindowStates state = windowState();
  sub_ = area.addSubWindow(this);
  // Closing deletes the sub-window, and this widget with it as its child.
  sub_->setAttribute(Qt::WA_DeleteOnClose);
  sub_->setGeometry(restored);
  connect(sub_, &QMdiSubWindow::windowStateChanged, this,
          [this](Qt::WindowStates before, Qt::WindowStates now) {
            // Records only on the step into minimised whether the window was maximised just
            // before; Restore uses this.
            if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
              maximizedWhenMinimised_ = (before & Qt::WindowMaximized) != 0;
          });
  sub_->setWindowState(state);
  sub_->show();
  area.setActiveSubWindow(sub_);
}

QWidget* TfrmDataLogger::Frame() const {
  // The sub-window once the window is in the MDI area, otherwise the widget itself; size and state
  // go to whichever is on top.
  if (sub_) return sub_;
  return const_cast<TfrmDataLogger*>(this);
}

void TfrmDataLogger::Restore() {
  QWidget* frame = Frame();
  if (frame->isMinimized()) {
    // Brings the window back to the state it had before it was minimised.
    if (maximizedWhenMinimised_)
      frame->showMaximized();
    else
      frame->showNormal();
  }
  if (sub_ && sub_->mdiArea()) sub_->mdiArea()->setActiveSubWindow(sub_);
}

void TfrmDataLogger::SetSetListHeight(int height) {
  // The total is the larger of the splitter's height and the frame's height less the caption's;
  // for example a 900 px frame with a 20 px caption gives 880, and a height of 750 splits it
  // 750/130. Both parts are clamped at 0.
  const int total = std::max(leftSplitter_->height(), Frame()->height() - StaticText1->sizeHint().height());
  leftSplitter_->setSizes({std::max(0, height), std::max(0, total - height)});
}

void TfrmDataLogger::FormCreate() { InitialDataLogger(); }

void TfrmDataLogger::InitialDataLogger() {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // For example, a 1080 px screen gives 1040, so the chart gets 693 and the table 347, and the set
  // list gets 890.
  Frame()->resize(screen.width(), screen.height() - 40);
  const int panel2 = Frame()->height();
  rightSplitter_->setSizes({panel2 * 2 / 3, panel2 - panel2 * 2 / 3});
  SetSetListHeight(panel2 - 150);
  Frame()->setWindowState(Qt::WindowMaximized);

  SetRowTexts(*Grid2, 0, {"Set", "DATE", "TIME", "Rate", "Nums"});
  // Grid2's widths are factors of Grid1's default width; "Nums" keeps its own.
  SetColumnWidths(*Grid2, Grid1->DefaultColWidth(), {0.4, 1.2, 1.4, 0.6});
  Grid2->SetRowCount(2);
  EmptyRow(*Grid2, 1);

  const TAppSettings& settings = records_.AppSettings;
  const TDateTime now = services_.Main.Time.Now();
  // Three subsets and 500 points, from now to 500 seconds later (500/86400 of a day).
  ConfigureChart(settings, *PESGraph1, 3, 500, now, now + 500 / 86400.0,
                 static_cast<float>(settings.MinScale), static_cast<float>(settings.MaxScale));
  auto& state = PESGraph1->State();
  state.setAllowPopup(0);
  state.setAllowSubsetsPage(0);
  state.setCurveGranularity(sgCoarseLines);
  state.at<int32_t>(KV527_ATTR(AllowDataHotSpots)) = 1;

  T1MAX->setText(QStringLiteral("%RH MAX"));
  T1MIN->setText(QStringLiteral("%RH MIN"));
  RedrawChart(*PESGraph1);

  Grid1->SetFixedColor(Qt::white);
  SetRowTexts(*Grid1, 0, {"NO", "DATE", "TIME", "%RH", "T", "td", "UNIT"});
  // Seven columns and five factors: "td" and "UNIT" keep their widths.
  SetColumnWidths(*Grid1, Grid1->DefaultColWidth(), {0.8, 1.4, 1.4, 1.5, 0.6});
  Grid1->SetRowCount(2);
  EmptyRow(*Grid1, 1);
}

void TfrmDataLogger::FillSetList() {
  const TDataSetTable& table = records_.DataSetTable;
  const int n = static_cast<int>(table.RecordCount.size());
  Grid2->SetRowCount(n + 1);
  // Row 0 is the header, so row j shows set j-1. For a rate of 125 s the text is 02:05, and for
  // 6000 s it is 100:00.
  for (int j = 1; j <= n; ++j) {
    const int i = j - 1;
    Grid2->SetCell(0, j, QString::number(j));
    Grid2->SetCell(1, j, FormatShortDate(table.StartTime[i]));
    Grid2->SetCell(2, j, FormatLongTime(table.StartTime[i]));
    Grid2->SetCell(3, j,
                   TwoDigits(table.Interval[i] / 60) + QLatin1Char(':') + TwoDigits(table.Interval[i] % 60));
    Grid2->SetCell(4, j, QString::number(table.RecordCount[i]));
  }
}

void TfrmDataLogger::ShowDataSet(int n) {
  // The hold lasts the whole method, so Busy() refuses set-list clicks and closing while messages
  // are processed below.
  ExclusiveExchange::Hold hold = services_.Exchange.Acquire();
  QPointer<TfrmDataLogger> self(this);
  // Owned here: whatever runs in the message processing below cannot take it away or keep it.
  std::unique_ptr<TfrmDecodeProcess> progress = std::make_unique<TfrmDecodeProcess>(&services_.MdiArea);
  frmDecodeProcess = progress.get();
  progress->show();
  // Message processing lets the progress window paint; the window may be destroyed meanwhile, so
  // it is checked after.
  services_.Main.Time.ProcessMessages();
  if (!self) return;
  const TDataSetTable& table = records_.DataSetTable;
  // An index out of range, or offsets that do not match the counts, ends here; the progress window
  // is then freed on return.
  if (n < 0 || n >= static_cast<int>(table.RecordCount.size()) ||
      table.StartOffset.size() != table.RecordCount.size())
    return;

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Restores the wait cursor on every way out from here on.
  struct Restore {
    ~Restore() { QGuiApplication::restoreOverrideCursor(); }
  } restoreCursor;
  Grid1->hide();

  const TDateTime start = table.StartTime[n];
  const int count = table.RecordCount[n];
  const QString unit(QLatin1Char(table.Unit[n]));
  const DecodedDataSet set = DecodeDataSet(table.ImageCopy.data(), table.ImageCopy.size(),
                                           static_cast<size_t>(table.StartOffset[n]) + 14, count, start,
                                           table.Interval[n], table.Unit[n]);

  PESGraph& chart = *PESGraph1;
  auto& state = chart.State();
  Grid1->SetRowCount(2);
  state.setPrepareImages(1);
  // Extra points hold Y = -1 in subset 0 only.
  chart.SetPoints(std::max(count, kMinChartPoints));
  // Points without a record of their own (a set of fewer than four) hold nothing to draw.
  chart.SetYData(0, -1, 0);
  state.XDataII().clear();
  progress->ProgressBar1->setRange(0, count);
  progress->ProgressBar1->setValue(0);
  chart.SetManualMinX(start);
  // The X range covers count × interval seconds; for example 100 records at 60 s end 6000 s after
  // the start.
  chart.SetManualMaxX(IncSecond(start, static_cast<qint64>(count) * table.Interval[n]));
  chart.SetYAxisLabel(unit);
  state.setUsingXDataII(1);
  state.setDateTimeMode(sgVBDateTime);
  // A set without records keeps the header row and one empty row.
  Grid1->SetRowCount(std::max(static_cast<int>(set.Records.size()) + 1, 2));
  if (set.Records.empty()) EmptyRow(*Grid1, 1);

  const float null = static_cast<float>(chart.NullDataValueY());
  // The bar is painted at once each time it moves; ten steps show the progress as well as
  // sixteen thousand would.
  const int barStep = std::max(1, count / 10);
  // The rows are built here and handed to the table in one piece, each cell's text written in
  // place: a string a cell, and the table's bookkeeping a cell, would cost more than the texts.
  DateTimeTexts times;
  ReadingChars rh, temperature, dewPoint;
  GridRows rows;
  GridRowText row;
  kv527::chartdata::PointWriter points(state);
  for (int k = 0; k < static_cast<int>(set.Records.size()); ++k) {
    if (k % barStep == 0) progress->ProgressBar1->setValue(k);
    const DataSetRecord& r = set.Records[k];
    char number[16];
    // to_chars writes k+1 in decimal with no terminator; the length comes from the pointer it
    // returns.
    const char* numberEnd = std::to_chars(number, number + sizeof number, k + 1).ptr;
    row.Clear();
    row.AddLatin1(number, static_cast<size_t>(numberEnd - number));
    row.Add(times.ShortDate(r.Time));
    row.Add(times.LongTime(r.Time));
    row.Add(rh.Set(r.RH, r.RHValid));
    row.Add(temperature.Set(r.Temperature, r.TemperatureValid));
    // The dew point follows the RH flag, in the table here and in the chart below.
    row.Add(dewPoint.Set(r.DewPoint, r.RHValid));
    row.Add(unit);
    rows.AppendRow(row);
    // All three subsets share the record's time as their X.
    for (int s = 0; s < 3; ++s) points.SetXDataII(s, k, r.Time);
    // An invalid reading gets the chart's null value, so no point is drawn for it.
    points.SetYData(0, k, r.RHValid ? r.RH : null);
    points.SetYData(1, k, r.TemperatureValid ? r.Temperature : null);
    points.SetYData(2, k, r.RHValid ? r.DewPoint : null);
  }
  Grid1->TakeRows(1, std::move(rows));

  // The progress window is freed before the table is shown again.
  progress.reset();
  Grid1->show();
  // The table's selection is where the cursor line goes, and the set list's is the set shown: a
  // key moves on from there.
  Grid1->SetRow(1);
  Grid2->SetRow(n + 1);
  state.setShowVertLineAnnotations(1);

  const DataSetExtremes& e = set.Extremes;
  lblT1MAX->setText(ExtremeText(e.RHMax));
  lblT1MIN->setText(ExtremeText(e.RHMin));
  lblT2MAX->setText(ExtremeText(e.TemperatureMax));
  lblT2MIN->setText(ExtremeText(e.TemperatureMin));
  lbltdMAX->setText(ExtremeText(e.DewPointMax));
  lbltdMIN->setText(ExtremeText(e.DewPointMin));

  // The chart is made again once below, with its Y range: the cursor line is only placed here.
  PlaceCursorLine(0);

  const TAppSettings& settings = records_.AppSettings;
  // The Y range comes from the set's extremes and the scale in the settings.
  const YRange range =
      DataSetYRange(e, {static_cast<float>(settings.MinScale), static_cast<float>(settings.MaxScale)});
  chart.SetManualMaxY(range.Max);
  chart.SetManualMinY(range.Min);
  chart.PEnarg1 = 0;
  chart.PEnarg2 = 0;
  // Undoing the zoom makes the chart's image again from all it holds and redraws it: the set's
  // curves are built once, not once for the image and again for the zoom.
  chart.PEactions(sgUndoZoom);
}

void TfrmDataLogger::ShowCursorAt(int n) {
  PlaceCursorLine(n);
  RedrawChart(*PESGraph1);
}

// Sets vertical line annotation 0 at the X of record n in subset 0, labelled with table row n+1's
// columns 2 and 3; row n+1 must exist in Grid1.
void TfrmDataLogger::PlaceCursorLine(int n) {
  PESGraph& chart = *PESGraph1;
  chart.State().setLineAnnotationTextSize(100);
  chart.SetVertLineAnnotation(0, chart.XDataII(0, n));
  chart.SetVertLineAnnotationType(0, 2);
  chart.SetVertLineAnnotationColor(0, kCursorColour);
  chart.SetVertLineAnnotationText(0, Grid1->Cell(2, n + 1) + QStringLiteral(" T:") + Grid1->Cell(3, n + 1));
}

void TfrmDataLogger::HighlightPane(TPane pane) {
  // Each caption is first reset to the application's colours; then the chosen one gets black text
  // over that background.
  for (TStaticText* caption : {StaticText1, StaticText3, StaticText4}) {
    QPalette plain = caption->palette();
    plain.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    plain.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    caption->setPalette(plain);
  }
  TStaticText* chosen = pane == TPane::DataSets ? StaticText1
                        : pane == TPane::Graph  ? StaticText3
                                                : StaticText4;
  QPalette highlighted = chosen->palette();
  highlighted.setColor(QPalette::WindowText, Qt::black);
  chosen->setPalette(highlighted);
}

void TfrmDataLogger::Grid1Click() {
  HighlightPane(TPane::Tabular);
  // Table row 1 is record 0.
  ShowCursorAt(Grid1->Row() - 1);
}

void TfrmDataLogger::Grid2Click() {
  // A set being shown, or a download under way, must not have the table replaced under it.
  if (services_.Exchange.Busy()) return;
  // Only a table that holds data is shown; row 1 is set 0.
  if (records_.DataSetTable.HasData) ShowDataSet(Grid2->Row() - 1);
}

void TfrmDataLogger::PESGraph1ZoomIn() { services_.Graphs.SetUndoZoomEnabled(true); }

void TfrmDataLogger::PESGraph1CustomizeDlg() {
  // Copies the titles the customise dialog may have changed into the settings.
  records_.AppSettings.MainTitle = PESGraph1->MainTitle();
  records_.AppSettings.SubTitle = PESGraph1->SubTitle();
}

void TfrmDataLogger::FormClose() {
  // Empties every list of the table and clears HasData, so a later set-list click shows nothing.
  TDataSetTable& table = records_.DataSetTable;
  table.Count = 0;
  table.StartTime.clear();
  table.Interval.clear();
  table.RecordCount.clear();
  table.Unit.clear();
  table.StartOffset.clear();
  table.EndOffset.clear();
  table.ImageCopy.clear();
  table.HasData = false;
  if (records_.OpenWindows.DataLogger == this) records_.OpenWindows.DataLogger = nullptr;
}

// FormClose runs only once the close is accepted.
void TfrmDataLogger::closeEvent(QCloseEvent* event) {
  // A download or a set being shown still needs the window and its table.
  if (services_.Exchange.Busy()) {
    event->ignore();
    return;
  }
  event->accept();
  Guarded([this] { FormClose(); });
}
