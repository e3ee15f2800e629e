#pragma once
// A print to a PDF file, written the way the program writes every file: the document is drawn
// into memory and goes to the file through AtomicFileWriter once it is complete, so a print that
// cannot be written whole leaves the file that was there.
#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QString>

#include "AtomicFileWriter.h"

class PdfFile {
 public:
  // A document of pages laid out as `layout`, at `resolution` dots per inch, for `fileName`.
  PdfFile(const QString& fileName, const QPageLayout& layout, int resolution);

  // Makes the file ready to take the document, before anything is drawn; false when it cannot be
  // created (Error() says so, and why, as a save says it).
  bool Open();
  // What the pages are drawn on.
  QPdfWriter& Writer() { return writer_; }
  // Puts the document, its painter ended, in the file's place. False when the file could not be
  // written; Error() then says why.
  bool Save();
  const QString& Error() const { return error_; }

 private:
  AtomicFileWriter file_;
  QBuffer buffer_;
  QPdfWriter writer_;
  QString error_;
};
