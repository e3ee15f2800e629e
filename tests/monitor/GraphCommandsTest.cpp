// Range, Graph Customization and Undo Zoom on the chart of the active child window, and the hidden
// dew-point test panel.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include "ChartFixture.h"
#include "GraphCommands.h"
#include "MonitorFixture.h"
#include "UList.h"
#include "USetupScale.h"
#include "UTest.h"

// The data-logger window as the commands see it: a child of that class name with its chart.
class TfrmDataLogger : public QWidget {
  Q_OBJECT
 public:
  // The chart is parented to the window and placed in a layout, so it is sized with the window and
  // deleted with it.
  TfrmDataLogger() {
    PESGraph1 = new PESGraph(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PESGraph1);
  }
  PESGraph* PESGraph1;
};

namespace {
class GraphCommandsTest : public MonitorTest {
 protected:
  // The graph window is shown in the MDI area, so it starts as the active child. Its chart is
  // given a manual minimum of -10 and maximum of 49.9, which the Range tests below read back.
  GraphCommandsTest() {
    graph = new TfrmGraph(records, host);
    graph->ShowInMdiArea(mdi);
    ConfigureChart(records.AppSettings, *graph->PESGraph1, 3, 100, 0.0, 0.0, -10, 49.9f);
  }
  // Each MDI child's parent widget is the QMdiSubWindow that wraps it. The cast gives null for a
  // widget that is not in the area.
  void Activate(QWidget* child) {
    mdi.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
  }
  // Range with the dialog's fields set to `max` and `min`, then OK; what the dialog showed first.
  std::pair<QString, QString> Range(const QString& max, const QString& min) {
    std::pair<QString, QString> shown;
    // The handler is registered before the command because the dialog is modal and blocks until
    // closed. It records the fields before overwriting them, then presses OK (BitBtn1). If no
    // dialog opens, `shown` stays a pair of empty strings.
    WhenModalOpens([&](QWidget*) {
      shown = {frmSetupScale->edtMaxScale->text(), frmSetupScale->edtMinScale->text()};
      frmSetupScale->edtMaxScale->setText(max);
      frmSetupScale->edtMinScale->setText(min);
      frmSetupScale->BitBtn1->click();
    });
    Guarded([this] { commands.Range1Click(); });
    return shown;
  }

  TempProgramFolder folder;
  RecordingGraphHost host;
  // Built from host and records, so those members must stay declared above it.
  GraphCommands commands{records, clock, mdi, host, &mdi};
  TfrmGraph* graph = nullptr;
};
}  // namespace

TEST_F(GraphCommandsTest, TheActiveChartIsTheGraphOrDataLoggerWindowsChartOnly) {
  EXPECT_EQ(commands.ActiveChart(), graph->PESGraph1);
  auto* logger = new TfrmDataLogger;
  mdi.addSubWindow(logger)->show();
  Activate(logger);
  EXPECT_EQ(commands.ActiveChart(), logger->PESGraph1);
  // A panel as the active child leaves no chart, even though graph windows are still open.
  monitor.CreatePanel();
  Activate(Panel());
  EXPECT_EQ(commands.ActiveChart(), nullptr);
  // The list window becomes the active child when it is shown, and it has no chart either.
  auto* list = new TfrmList(records.OpenWindows);
  list->ShowInMdiArea(mdi);
  EXPECT_EQ(commands.ActiveChart(), nullptr);
}

TEST_F(GraphCommandsTest, RangeShowsTheWholeScaleAndSetsChartAndSettingsFromTheEntries) {
  // The settings start at 1 to show that the dialog takes its numbers from the chart (49.9 and
  // -10, shown as "49" and "-10") and not from the settings.
  records.AppSettings.MaxScale = 1;
  records.AppSettings.MinScale = 1;
  EXPECT_EQ(Range(QStringLiteral("55.5"), QStringLiteral("-7.9")),
            std::make_pair(QStringLiteral("49"), QStringLiteral("-10")));
  EXPECT_EQ(graph->PESGraph1->ManualMaxY(), 55.5);
  EXPECT_EQ(graph->PESGraph1->ManualMinY(), -7.9);
  // The settings keep whole numbers cut toward zero: 55.5 gives 55 and -7.9 gives -7.
  EXPECT_EQ(records.AppSettings.MaxScale, 55);
  EXPECT_EQ(records.AppSettings.MinScale, -7);
  EXPECT_EQ(frmSetupScale, nullptr);

  // A minimum above the maximum is taken as entered.
  Range(QStringLiteral("10"), QStringLiteral("20"));
  EXPECT_EQ(graph->PESGraph1->ManualMaxY(), 10.0);
  EXPECT_EQ(graph->PESGraph1->ManualMinY(), 20.0);
  EXPECT_TRUE(boxes.Errors.empty());
}

TEST_F(GraphCommandsTest, RangeWithANonNumberEndsWithTheConversionMessageAndLeavesTheSettings) {
  records.AppSettings.MaxScale = 50;
  records.AppSettings.MinScale = -10;
  Range(QStringLiteral("high"), QStringLiteral("0"));
  ASSERT_EQ(boxes.Errors.size(), 1);
  EXPECT_EQ(boxes.Errors[0], QStringLiteral("'high' is not a valid floating point value"));
  // The maximum was stored as the float 49.9f, so it is compared in single precision.
  EXPECT_FLOAT_EQ(static_cast<float>(graph->PESGraph1->ManualMaxY()), 49.9f);
  EXPECT_EQ(graph->PESGraph1->ManualMinY(), -10.0);

  // A good maximum is already on the chart when the minimum fails.
  Range(QStringLiteral("60"), QStringLiteral("low"));
  ASSERT_EQ(boxes.Errors.size(), 2);
  EXPECT_EQ(graph->PESGraph1->ManualMaxY(), 60.0);
  EXPECT_EQ(graph->PESGraph1->ManualMinY(), -10.0);
  EXPECT_EQ(records.AppSettings.MaxScale, 50);
  EXPECT_EQ(records.AppSettings.MinScale, -10);
}

TEST_F(GraphCommandsTest, RangeCancelledOrWithoutAChartChangesNothing) {
  WhenModalOpens([](QWidget*) {
    frmSetupScale->edtMaxScale->setText(QStringLiteral("70"));
    // BitBtn2 closes the dialog without applying, so the entered 70 never reaches the chart.
    frmSetupScale->BitBtn2->click();
  });
  commands.Range1Click();
  EXPECT_FLOAT_EQ(static_cast<float>(graph->PESGraph1->ManualMaxY()), 49.9f);

  monitor.CreatePanel();
  Activate(Panel());
  EXPECT_FALSE(OpensModal([this] { commands.Range1Click(); }));
  EXPECT_EQ(records.AppSettings.MaxScale, 50);
}

TEST_F(GraphCommandsTest, UndoZoomTakesTheZoomBackAndAlwaysDisablesTheButton) {
  PESGraph& chart = *graph->PESGraph1;
  chart.resize(600, 400);
  const TDateTime t0 = EncodeDateTime(2024, 1, 1);
  // A one-day manual X range starting at t0 gives the zoom rectangle an axis to fall within. The
  // redraw lays the plot out before zooming.
  chart.State().setManualScaleControlX(sgManualMinAndMax);
  chart.SetManualMinX(t0);
  chart.SetManualMaxX(t0 + 1);
  RedrawChart(chart);
  // Zooms into the quarter to half day after t0.
  chart.ZoomIn(QRectF(QPointF(t0 + 0.25, 0), QPointF(t0 + 0.5, 20)));
  host.UndoZoomEnabled = true;
  EXPECT_TRUE(chart.Zoomed());

  auto* list = new TfrmList(records.OpenWindows);
  list->ShowInMdiArea(mdi);
  // With a list window active, the button is still disabled but the chart stays zoomed.
  commands.UndoZoomClick();
  EXPECT_FALSE(host.UndoZoomEnabled);
  EXPECT_TRUE(chart.Zoomed());

  Activate(graph);
  host.UndoZoomEnabled = true;
  commands.UndoZoomClick();
  EXPECT_FALSE(host.UndoZoomEnabled);
  EXPECT_FALSE(chart.Zoomed());
  // Undoing the zoom brings the X axis back to the manual range, starting at t0.
  EXPECT_NEAR(chart.ChartX(chart.Plot()->axisInterval(QwtPlot::xBottom).minValue()), t0, 1e-9);
}

TEST_F(GraphCommandsTest, GraphCustomizationOpensTheActiveChartsDialog) {
  auto* logger = new TfrmDataLogger;
  mdi.addSubWindow(logger)->show();
  Activate(logger);
  WhenModalOpens([](QWidget* w) {
    Child<QLineEdit>(w, "edtMainTitle")->setText(QStringLiteral("Logger"));
    Child<QPushButton>(w, "BitBtnOK")->click();
  });
  commands.GraphCustomization1Click();
  EXPECT_EQ(logger->PESGraph1->MainTitle(), QStringLiteral("Logger"));
  // Only the active logger chart takes the title; the graph window's chart keeps an empty one.
  EXPECT_EQ(graph->PESGraph1->MainTitle(), QString());

  auto* list = new TfrmList(records.OpenWindows);
  list->ShowInMdiArea(mdi);
  EXPECT_FALSE(OpensModal([this] { commands.GraphCustomization1Click(); }));
}

// ---- Dew-point test panel ------------------------------------------------------------------------------

TEST(DewPointTestPanel, MagnusFormulaInSinglePrecision) {
  struct Case {
    const char *t, *h, *alpha, *dew, *k;
  } cases[] = {
      {"25", "60", "1.133", "16.684", "996"},
      {"0", "100", "0.000", "0.000", "106"},
      {"30", "50", "1.242", "18.423", "-1495"},
  };
  for (const Case& c : cases) {
    const DewPointTestValues v = DewPointTest(QString::fromLatin1(c.t), QString::fromLatin1(c.h));
    EXPECT_EQ(v.Alpha, QString::fromLatin1(c.alpha)) << c.t << "/" << c.h;
    EXPECT_EQ(v.Dew, QString::fromLatin1(c.dew)) << c.t << "/" << c.h;
    EXPECT_EQ(v.K, QString::fromLatin1(c.k)) << c.t << "/" << c.h;
  }
}

TEST(DewPointTestPanel, BadEntriesRaiseAndLeaveTheResults) {
  // The line edits need the application object before they are built.
  TestApp();
  QLineEdit e1, e2, e3, e4, e5;
  // These texts are preset so that an entry which raises can be seen to leave all three result
  // fields untouched.
  e3.setText(QStringLiteral("a"));
  e4.setText(QStringLiteral("d"));
  e5.setText(QStringLiteral("Edit5"));
  // "28"/"60" raises because the calculation divides by zero (checked below); the other cases
  // raise on entries the handler refuses.
  const char* cases[][2] = {{"28", "60"}, {"25.5", "60"}, {"x", "60"}, {"25", "wet"}};
  for (const auto& c : cases) {
    e1.setText(QString::fromLatin1(c[0]));
    e2.setText(QString::fromLatin1(c[1]));
    EXPECT_ANY_THROW(Edit1Change(e1, e2, e3, e4, e5)) << c[0] << "/" << c[1];
    EXPECT_EQ(e3.text() + e4.text() + e5.text(), QStringLiteral("adEdit5"));
  }
  EXPECT_THROW(DewPointTest(QStringLiteral("28"), QStringLiteral("60")), EDivByZero);
  e1.setText(QStringLiteral("25"));
  e2.setText(QStringLiteral("60"));
  // A good entry fills the three fields with the same strings as the 25/60 case of the formula
  // test.
  Edit1Change(e1, e2, e3, e4, e5);
  EXPECT_EQ(e3.text() + " " + e4.text() + " " + e5.text(), QStringLiteral("1.133 16.684 996"));
}

#include "GraphCommandsTest.moc"
