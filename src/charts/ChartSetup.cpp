#include "ChartSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Errors.h"
#include "GraphFile.h"
#include "PESGraph.h"
#include "SystemServices.h"

#define CHART_INT(chart, Name) (chart).State().at<int32_t>(KV527_ATTR(Name))

QString TemplateFolder() {
  QString folder = ProgramFolder();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + QStringLiteral("template/");
}

QString TemplateFile() { return TemplateFolder() + QStringLiteral("graph.ghf"); }

namespace {
bool TemplateFolderReady(const QString& folder) { return QFileInfo(folder).isDir() || QDir().mkdir(folder); }

[[noreturn]] void CannotCreate(const QString& folder) {
  throw ETemplateFolderError(QStringLiteral("Cannot create %1 directory.").arg(folder).toStdString());
}

// Moves a template that cannot be read out of the way, under a name that says what it is and
// that no earlier damaged template holds; false when it cannot be moved.
bool SetDamagedTemplateAside() {
  for (int n = 1; n < 1000; ++n) {
    const QString aside = DamagedTemplateFile(n);
    if (!QFileInfo::exists(aside)) return QFile::rename(TemplateFile(), aside);
  }
  return false;
}
}  // namespace

QString DamagedTemplateFile(int n) {
  return TemplateFolder() +
         (n == 1 ? QStringLiteral("graph.damaged.ghf") : QStringLiteral("graph.damaged-%1.ghf").arg(n));
}

void StoreTemplate(PESGraph& chart) {
  const QString folder = TemplateFolder();
  if (!TemplateFolderReady(folder)) CannotCreate(folder);
  StoreGraphFile(chart, TemplateFile());
}

void RedrawChart(PESGraph& chart) {
  chart.PEnarg1 = 0;
  chart.PEnarg2 = 0;
  chart.PEactions(sgResetImage);
  chart.PEactions(sgInvalidateImage);
}

void ConfigureChart(const TAppSettings& settings, PESGraph& chart, int seriesCount, int pointCount,
                    TDateTime minX, TDateTime maxX, float minY, float maxY) {
  auto& state = chart.State();
  bool hadTemplate = QFileInfo(TemplateFile()).isFile();
  bool keepTemplateFile = hadTemplate;
  if (hadTemplate) {
    try {
      LoadGraphFile(chart, TemplateFile());
    } catch (const EFileStreamError& e) {
      // A template that cannot be read would leave this chart, and every chart after it, without
      // its set-up. The error is reported as ever; then the chart gets the first run's look, and
      // the damaged file goes aside (kept: it is the user's) for a fresh template in its place.
      // A load that fails this way has not touched the chart.
      ShowErrorBox(QString::fromStdString(e.what()));
      hadTemplate = false;
      keepTemplateFile = !SetDamagedTemplateAside();
    }
  }

  state.setPrepareImages(1);
  state.setCursorPromptTracking(1);
  chart.SetSubsets(seriesCount);
  chart.SetPoints(pointCount);
  state.setNoHelp(1);
  state.setNullDataValueY(999.9);
  for (int s = 0; s < chart.Subsets(); ++s) chart.SetYData(s, -1, 0);

  if (!hadTemplate) {
    state.setPlottingMethod(0, sgSpline);
    state.setBorderTypes(sgSingleLine);
    state.setBitmapGradientMode(1);
    state.setDeskGradientStyle(sgVerticalGradient);
    chart.SetQuickStyle(sgLightLine);
    state.setImageAdjustRight(-50);
    state.setGridStyle(sgDot);
    chart.SetSubsetColors(0, PEargb(255, 0, 0, 0));
    chart.SetSubsetColors(1, PEargb(255, 255, 0, 0));
    chart.SetSubsetColors(2, PEargb(255, 255, 255, 0));
    for (int s = 0; s < 3; ++s) chart.SetSubsetLineTypes(s, ltThinSolid);
  }

  state.setShowVertLineAnnotations(1);
  state.setAllowVertLineAnnotHotSpots(1);
  state.setLineAnnotationTextSize(80);
  chart.SetVertLineAnnotationColor(0, PEargb(255, 0, 0, 255));
  chart.SetVertLineAnnotationColor(1, PEargb(255, 255, 0, 0));
  state.setLineAnnotationTextSize(100);
  state.setShowGraphAnnotations(1);
  state.setGraphAnnotationTextSize(100);
  state.setAllowPopup(0);
  state.setAllowSubsetsPage(0);
  state.setLineGapThreshold(1e20);
  chart.SetSubsetLabels(0, QStringLiteral("%RH"));
  chart.SetSubsetLabels(1, QStringLiteral("Temperature"));
  chart.SetSubsetLabels(2, QStringLiteral("td"));
  chart.SetYAxisLabel(settings.MainUnit);
  chart.SetXAxisLabel(QStringLiteral("Time"));
  chart.SetMainTitle(QString());
  chart.SetSubTitle(QStringLiteral(" "));
  state.setDateTimeMode(sgVBDateTime);
  state.setUsingXDataII(1);
  chart.SetXAxisLabel(QStringLiteral("Time"));
  state.setAllowZooming(sgHorzPlusVertZooming);
  // A template stored while its chart was zoomed in would otherwise open every new chart on that
  // old stretch of time, with nothing of its own data in view.
  state.setZoomMode(0);
  state.setScrollingHorzZoom(1);
  state.setScrollingVertZoom(1);
  state.setAllowAxisPage(0);
  state.setArrowCursor(1);
  state.setYAxisColor(0, static_cast<int32_t>(PEargb(255, 255, 0, 0)));
  state.setManualScaleControlY(0, sgManualMinAndMax);
  chart.SetManualMinY(minY);
  chart.SetManualMaxY(maxY);

  if (minX != 0.0) {
    state.setManualScaleControlX(sgManualMinAndMax);
    chart.SetManualMinX(minX);
    chart.SetManualMaxX(maxX);
  }
  RedrawChart(chart);

  if (!keepTemplateFile) StoreTemplate(chart);
}
