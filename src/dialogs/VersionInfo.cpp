/*
 * Reads the version text once, at construction. It writes that text into a linked label when the
 * label is linked and again at Loaded, and unlinks when the label is destroyed.
 */
#include "VersionInfo.h"

#include <QLabel>

#include "VersionBlock.h"

bool TVersionInfo::DesignMode = false;

TVersionInfo::TVersionInfo(QObject* owner, const QString& programFile) : QObject(owner) {
  VersionText_ =
      (programFile.isEmpty() ? ReadProgramVersionInfo() : ReadVersionInfo(programFile)).FileVersion();
}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::SetFileVersionLabel(QLabel* label) {
  // Drops the previous label's destroyed connection, so its later destruction cannot unlink the
  // new label.
  if (linkedComponent_) disconnect(linkedComponent_, &QObject::destroyed, this, nullptr);
  if (label) {
    label->setText(DesignMode ? QStringLiteral("#File Version#") : VersionText_);
    connect(label, &QObject::destroyed, this, [this](QObject* gone) { Notification(gone, opRemove); });
  }
  FileVersionLabel_ = label;
  linkedComponent_ = label;
}

void TVersionInfo::Loaded() {
  if (FileVersionLabel_) FileVersionLabel_->setText(VersionText_);
}

void TVersionInfo::Notification(QObject* component, TOperation operation) {
  if (operation == opRemove && component && component == linkedComponent_) {
    FileVersionLabel_ = nullptr;
    linkedComponent_ = nullptr;
  }
}
