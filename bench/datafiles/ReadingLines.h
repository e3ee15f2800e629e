#pragma once
// The text files the list benchmarks read: one reading a line, as an export writes them.
#include <QByteArray>
#include <QFile>
#include <QString>

// Writes `lines` readings, a second apart, into the file `name`.
inline void WriteReadingLines(const QString& name, int lines) {
  QFile file(name);
  file.open(QIODevice::WriteOnly);
  QByteArray text;
  for (int i = 0; i < lines; ++i) {
    text += "2024/03/01\t";
    text += QByteArray::number(10 + i / 3600 % 14) + ':' + QByteArray::number(10 + i / 60 % 50) + ':' +
            QByteArray::number(10 + i % 50);
    text += '\t' + QByteArray::number(30 + i % 600 / 10.0, 'f', 1) + "\t21.3\t9.1\tC\t\r\n";
    if (text.size() > (1 << 20)) {
      file.write(text);
      text.clear();
    }
  }
  file.write(text);
}
