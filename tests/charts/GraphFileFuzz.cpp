// Any file opened as a graph file: the container's reader must neither crash nor take memory the
// file cannot describe, and whatever the archive left in the chart must draw without harm.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "ChartSetup.h"
#include "GraphFile.h"
#include "PESGraph.h"
#include "TestApp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TestApp();
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fuzz.ghf"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  PESGraph chart;
  chart.resize(400, 300);
  try {
    LoadGraphFile(chart, path);
  } catch (const std::exception&) {
  }
  RedrawChart(chart);
  QPixmap picture = chart.grab();
  (void)picture;
  return 0;
}
