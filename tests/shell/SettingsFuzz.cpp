// Any bytes as a settings file: reading never fails, and every number written reads back as written.
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "Settings.h"
#include "SharedRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Keeps one temporary directory for the whole fuzzing run, so each input truncates and rewrites
  // the same file instead of making a new folder per call.
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("fuzz.INI"));
  {
    QFile file(path);
    // An input whose file cannot be opened is skipped with 0, so the fuzzer does not count it as a
    // finding.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  TAppSettings settings;
  TMeterLink link;
  ReadSettingsFile(path, settings, link);
  WriteSettingsFile(path, settings, link);

  TAppSettings again;
  TMeterLink againLink;
  ReadSettingsFile(path, again, againLink);
  // Any of these six values that changes between the first read and the re-read of the written
  // file counts as a crash, so writing must preserve whatever reading produced.
  if (again.SamplingRate != settings.SamplingRate || again.MaxScale != settings.MaxScale ||
      again.MinScale != settings.MinScale || again.ShowHint != settings.ShowHint ||
      again.AutoSearch != settings.AutoSearch || againLink.PortIndex != link.PortIndex)
    std::abort();

  return 0;
}
