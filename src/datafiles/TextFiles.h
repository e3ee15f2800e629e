#pragma once
// The data-set text files: one line per point or row, six fields each followed by the separator,
// CR LF at the end of every line, no header line.
#include <QChar>
#include <QString>

// Comma when the file name's own extension (not a folder's) is "csv" in any letter case, tab
// otherwise.
QChar SeparatorForFileName(const QString& fileName);
