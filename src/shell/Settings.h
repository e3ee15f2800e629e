#pragma once
// The settings file beside the program: what is read at start-up into AppSettings (and the link's
// port index), what is written back at close, and the values derived from the user's locale.
#include <QString>

struct TAppSettings;
struct TMeterLink;

// The settings file of a program file: its path with the extension replaced by ".INI".
QString SettingsFileName(const QString& programFile);

// Reads every value (a missing file, section, key or a bad number gives the default), then puts
// the model back to 527 and a sampling rate of 0 to 2.
void ReadSettingsFile(const QString& fileName, TAppSettings& settings, TMeterLink& link);

// Writes every key with its current value, in place, keeping the file's other lines. Raises
// EIniFileException ("Unable to write to <file>") when the file cannot be written: when it cannot
// be created, and as EIniFileWriteFailure when a write fails on the way (a full disk), the old
// file then being as it was.
void WriteSettingsFile(const QString& fileName, const TAppSettings& settings, const TMeterLink& link);

// The item each sampling-rate combo box selects for a rate in seconds; -1 leaves it unselected.
struct TSamplingRateSelection {
  int Minute;
  int Second;
};
TSamplingRateSelection SamplingRateSelection(int samplingRate);
