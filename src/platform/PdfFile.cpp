#include "PdfFile.h"

#include "SystemServices.h"

PdfFile::PdfFile(const QString& fileName, const QPageLayout& layout, int resolution)
    : file_(fileName), writer_(&buffer_) {
  // The writer draws into a device it is given only when that device is open.
  buffer_.open(QIODevice::WriteOnly);
  writer_.setPageLayout(layout);
  writer_.setResolution(resolution);
}

bool PdfFile::Open() {
  if (file_.Open()) return true;
  error_ = QStringLiteral("Cannot print to %1. %2").arg(file_.FileName(), CreateFailureReason(file_));
  return false;
}

bool PdfFile::Save() {
  if (file_.Write(buffer_.data()) && file_.Commit()) return true;
  error_ = file_.WriteFailureMessage();
  return false;
}
