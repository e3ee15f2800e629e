// Any file opened as a graph file: the container's reader must neither crash nor take memory the
// file cannot describe, and a chart read from a whole archive must draw without harm.
#include <QApplication>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "Archive.h"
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
    return 0;
  }
  // Drawing costs a hundred times the reading: only charts whose archive was read to its end are
  // drawn, so a run of the fuzzer gets that much further into the reader. What a partial read
  // leaves is a mix of read and default fields, which whole archives cover as well.
  const uint32_t length = size >= 4 ? static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16 |
                                                            static_cast<uint32_t>(data[3]) << 24)
                                    : 0;
  kv527::chartstate::ChartState scratch;
  if (!kv527::chartstate::load(scratch, data + 4, length)) return 0;
  RedrawChart(chart);
  QPixmap picture = chart.grab();
  (void)picture;
  return 0;
}
