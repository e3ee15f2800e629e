#pragma once
// The program file's version information. The build places a small block in the program file
// (file version "4.7.0.0", product version "1.0.0.0"); the reader finds it again by its marker in
// whatever program file it is given.
//
// Block layout: a 16-byte marker; a layout byte (1); the number of entries (one byte); the size of
// the entries in bytes (16-bit little-endian); per entry a name and a value, each one length byte
// and that many bytes (the value in UTF-8); a 4-byte end mark.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

struct ProgramVersionInfo {
  std::vector<std::pair<QString, QString>> Entries;  // in the order of the block
  QString Value(const QString& name) const;          // empty when there is no such entry
  QString FileVersion() const { return Value(QStringLiteral("FileVersion")); }
  QString ProductVersion() const { return Value(QStringLiteral("ProductVersion")); }
};

// A file without the block, or whose block is cut short or does not hang together, gives no
// entries; so does a path that is no readable file.
ProgramVersionInfo ReadVersionInfo(const QString& programFile);

// The running program's own information, read from its file like any other.
ProgramVersionInfo ReadProgramVersionInfo();

// The block exactly as this program carries it.
QByteArray EmbeddedVersionBlock();
