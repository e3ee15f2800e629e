// How much memory reading a hostile graph file takes, against the file's size: an archive whose
// one string array claims as many strings as the file has bytes (each an empty string of one
// byte). "archive" reads it into a chart state; "chart" reads the same file as a graph file into a
// chart and draws it, as the program does with its chart template.
//
//   bench_archive_memory [archive|chart] [MB ...]    (default: both, 1 10 30)
//
// Prints the peak of the heap the read takes (the file's own bytes included), and the same as a
// multiple of the file's size.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "Archive.h"
#include "ChartSetup.h"
#include "GraphFile.h"
#include "HeapCount.h"
#include "PESGraph.h"

namespace cs = kv527::chartstate;

namespace {

// Where the first string array of a stored default chart lies in its archive.
struct Span {
  size_t begin = 0, end = 0;
};
class FirstStringArray : public cs::LoadTrace {
 public:
  Span span;
  void element(const cs::ElementEvent& e) override {
    if (span.end == 0 && e.field.enc == cs::Enc::StringArray) span = {e.offset, e.end};
  }
};

// An archive of about `bytes` bytes: a stored chart whose first string array holds that many
// empty strings instead of its own.
std::vector<uint8_t> HostileArchive(size_t bytes) {
  cs::ChartState state;
  const std::vector<uint8_t> plain = cs::store(state);
  FirstStringArray trace;
  cs::ChartState scratch;
  cs::loadArchive(scratch, plain.data(), plain.size(), &trace);
  std::vector<uint8_t> out(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(trace.span.begin));
  const uint32_t count = static_cast<uint32_t>(bytes);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(count >> (8 * i)));
  out.resize(out.size() + count, 0x00);    // the empty strings
  out.insert(out.end(), {0, 0, 0, 0, 0});  // display count 0, empty prefix
  out.insert(out.end(), plain.begin() + static_cast<std::ptrdiff_t>(trace.span.end), plain.end());
  return out;
}

void Report(const char* mode, size_t fileSize, std::optional<size_t> taken) {
  if (!taken) {
    std::printf("%-8s the heap is not counted in this build\n", mode);
    return;
  }
  std::printf("%-8s %6.1f MB file: peak heap %8.1f MB = %5.2f x the file\n", mode, fileSize / 1048576.0,
              *taken / 1048576.0, static_cast<double>(*taken) / static_cast<double>(fileSize));
}

void MeasureArchive(size_t megabytes) {
  const std::vector<uint8_t> file = HostileArchive(megabytes << 20);
  std::optional<size_t> taken = PeakHeapDuring([&] {
    cs::ChartState state;
    if (!cs::load(state, file.data(), file.size())) std::printf("(the archive did not load)\n");
  });
  // The file's own bytes count too, as the program holds them while it reads.
  if (taken) *taken += file.size();
  Report("archive", file.size(), taken);
}

void MeasureChart(size_t megabytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hostile.ghf"));
  size_t fileSize = 0;
  {
    std::vector<uint8_t> archive = HostileArchive(megabytes << 20);
    const uint32_t length = static_cast<uint32_t>(archive.size());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) std::abort();
    const char header[4] = {static_cast<char>(length), static_cast<char>(length >> 8),
                            static_cast<char>(length >> 16), static_cast<char>(length >> 24)};
    out.write(header, 4);
    out.write(reinterpret_cast<const char*>(archive.data()), static_cast<qint64>(archive.size()));
    fileSize = archive.size() + 4;
  }
  PESGraph chart;
  chart.resize(700, 400);
  const std::optional<size_t> taken = PeakHeapDuring([&] {
    LoadGraphFile(chart, path);
    RedrawChart(chart);
    chart.grab();
  });
  Report("chart", fileSize, taken);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string mode = "both";
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "archive") || !std::strcmp(argv[i], "chart"))
      mode = argv[i];
    else
      sizes.push_back(std::strtoul(argv[i], nullptr, 10));
  }
  if (sizes.empty()) sizes = {1, 10, 30};
  for (size_t mb : sizes) {
    if (mode != "chart") MeasureArchive(mb);
    if (mode != "archive") MeasureChart(mb);
  }
  return 0;
}
