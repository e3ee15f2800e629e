/*
 * Maps the program's settings onto a TIniFile. Reading opens the file, takes each key with a
 * default and then corrects the model and the sampling rate. Writing opens the file again, so that
 * lines it does not own are kept, sets every key and saves. The model is written from the link
 * record but read into the settings record.
 */
#include "Settings.h"

#include <QFileInfo>

#include "IniFile.h"
#include "SharedRecords.h"

namespace {
const QString kLink = QStringLiteral("Link");
const QString kRealTime = QStringLiteral("RealTime");
const QString kGraphOption = QStringLiteral("Graph Option");
const QString kHint = QStringLiteral("Hint");
const QString kMainTitle = QStringLiteral("MainTitle");
const QString kSubTitle = QStringLiteral("SubTitle");

constexpr int kModel = 527;
// The highest item index accepted for either part of a sampling rate; a larger part leaves its
// combo box unselected.
constexpr int kLastRateItem = 60;
}  // namespace

QString SettingsFileName(const QString& programFile) {
  const QFileInfo info(programFile);
  const QString name = info.fileName();
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  // `dot > 0` keeps a leading dot as part of the name, so ".kv" becomes ".kv.INI". A name with no
  // dot simply gains the extension.
  const QString base = dot > 0 ? name.left(dot) : name;
  // The folder is the path minus the file name, separator included, so "/opt/kv/kv527.bin" gives
  // "/opt/kv/kv527.INI".
  const QString folder = programFile.left(programFile.size() - name.size());
  return folder + base + QStringLiteral(".INI");
}

void ReadSettingsFile(const QString& fileName, TAppSettings& settings, TMeterLink& link) {
  const TIniFile ini(fileName);
  settings.Model = ini.ReadInteger(kLink, QStringLiteral("Model"), kModel);
  link.PortIndex = ini.ReadInteger(kLink, QStringLiteral("Connected Port"), 0);
  settings.AutoSearch = ini.ReadBool(kLink, QStringLiteral("Auto Search"), true);
  settings.SamplingRate = ini.ReadInteger(kRealTime, QStringLiteral("Sampling Rate"), 2);
  settings.MaxScale = ini.ReadInteger(kGraphOption, QStringLiteral("Max. Scale"), 50);
  settings.MinScale = ini.ReadInteger(kGraphOption, QStringLiteral("Min. Scale"), -10);
  settings.MainUnit = ini.ReadString(kGraphOption, QStringLiteral("Main Unit"), QStringLiteral("C"));
  settings.ShowHint = ini.ReadInteger(kHint, QStringLiteral("Show Hint"), 1);
  settings.MainTitle = ini.ReadString(kMainTitle, QStringLiteral("Main Title"), QString());
  settings.SubTitle = ini.ReadString(kSubTitle, QStringLiteral("Sub Title"), QString());

  // Whatever model the file holds, 527 is used.
  if (settings.Model != kModel) settings.Model = kModel;
  // A rate below one second would make the real-time graph's time stand still or run backwards.
  if (settings.SamplingRate < 1) settings.SamplingRate = 2;
}

void WriteSettingsFile(const QString& fileName, const TAppSettings& settings, const TMeterLink& link) {
  // Loads the current file first, so comments and unknown keys survive the rewrite.
  TIniFile ini(fileName);
  ini.WriteInteger(kLink, QStringLiteral("Model"), link.Model);
  ini.WriteInteger(kLink, QStringLiteral("Connected Port"), link.PortIndex);
  ini.WriteBool(kLink, QStringLiteral("Auto Search"), settings.AutoSearch);
  ini.WriteInteger(kRealTime, QStringLiteral("Sampling Rate"), settings.SamplingRate);
  ini.WriteInteger(kGraphOption, QStringLiteral("Max. Scale"), settings.MaxScale);
  ini.WriteInteger(kGraphOption, QStringLiteral("Min. Scale"), settings.MinScale);
  ini.WriteString(kGraphOption, QStringLiteral("Main Unit"), settings.MainUnit);
  ini.WriteInteger(kHint, QStringLiteral("Show Hint"), settings.ShowHint);
  ini.WriteString(kMainTitle, QStringLiteral("Main Title"), settings.MainTitle);
  ini.WriteString(kSubTitle, QStringLiteral("Sub Title"), settings.SubTitle);
  ini.UpdateFile();
}

TSamplingRateSelection SamplingRateSelection(int samplingRate) {
  const auto item = [](int part) { return part >= 0 && part <= kLastRateItem ? part : -1; };
  // 125 seconds gives minute 2, second 5. 3700 gives minute 61, which is out of range and becomes
  // -1, and second 40. A negative rate gives a negative remainder and so -1 for the second.
  return {item(samplingRate / 60), item(samplingRate % 60)};
}
