/*
 * Shows the version text of a program file, or of the running program when the name is empty, in
 * one label. A design-mode placeholder fills the label until Loaded writes the real text; the
 * label's destroyed signal routes through Notification to forget it.
 */
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QLabel>

#include "InterimServices.h"

bool TVersionInfo::DesignMode = false;

TVersionInfo::TVersionInfo(QObject* owner, const QString& programFile) : QObject(owner) {
  const QString file = programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
  VersionText_ = interim::FileVersionText(file);
}

TVersionInfo::~TVersionInfo() = default;

void TVersionInfo::SetFileVersionLabel(QLabel* label) {
  // Only the current label stays connected.
  if (FileVersionLabel_) disconnect(FileVersionLabel_, &QObject::destroyed, this, nullptr);
  if (label) {
    label->setText(DesignMode ? QStringLiteral("#File Version#") : VersionText_);
    connect(label, &QObject::destroyed, this, [this](QObject* gone) { Notification(gone, opRemove); });
  }
  FileVersionLabel_ = label;
}

void TVersionInfo::Loaded() {
  if (FileVersionLabel_) FileVersionLabel_->setText(VersionText_);
}

void TVersionInfo::Notification(QObject* component, TOperation operation) {
  if (operation == opRemove && component == FileVersionLabel_.data()) FileVersionLabel_ = nullptr;
}
