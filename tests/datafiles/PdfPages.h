#pragma once
// Reading a printed PDF back with the poppler tools: its pages, the words on them with their boxes
// (in points from the page's top left), and a page as a grey picture.
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>
#include <vector>

struct PdfWord {
  QString Text;
  double XMin, YMin, XMax, YMax;
};

struct PdfPage {
  QSizeF Size;  // points
  std::vector<PdfWord> Words;
  // The words whose box starts within `tolerance` points of x.
  std::vector<PdfWord> WordsAtX(double x, double tolerance = 1.0) const {
    std::vector<PdfWord> found;
    for (const PdfWord& w : Words)
      if (std::abs(w.XMin - x) <= tolerance) found.push_back(w);
    return found;
  }
};

inline QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Every page with its words, as pdftotext -bbox finds them.
inline std::vector<PdfPage> ReadPdfPages(const QString& pdf) {
  const QString html =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
  std::vector<PdfPage> pages;
  static const char* const pattern =
      "<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
      "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>";
  static const QRegularExpression tag(QString::fromLatin1(pattern));
  auto it = tag.globalMatch(html);
  while (it.hasNext()) {
    const auto m = it.next();
    if (!m.captured(1).isEmpty()) {
      pages.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
    } else if (!pages.empty()) {
      QString text = m.captured(7);
      text.replace(QLatin1String("&amp;"), QLatin1String("&"))
          .replace(QLatin1String("&lt;"), QLatin1String("<"));
      pages.back().Words.push_back({text, m.captured(3).toDouble(), m.captured(4).toDouble(),
                                    m.captured(5).toDouble(), m.captured(6).toDouble()});
    }
  }
  return pages;
}

// Page `page` (from 1) in grey at `dpi`.
inline QImage PdfPageImage(const QString& pdf, int page, int dpi) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("page"));
  const QString n = QString::number(page);
  QProcess p;
  p.start(QStringLiteral("pdftoppm"),
          {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), n,
           QStringLiteral("-l"), n, QStringLiteral("-singlefile"), pdf, base});
  p.waitForFinished(60000);
  return QImage(base + QStringLiteral(".pgm"));
}
