#pragma once
// A non-visual part of a window that shows the program file's version in one of its labels.
#include <QLabel>
#include <QObject>
#include <QString>

class TVersionInfo : public QObject {
  Q_OBJECT
 public:
  enum TOperation { opInsert, opRemove };

  // Reads the FileVersion text of `programFile` (the running program when empty) once.
  explicit TVersionInfo(QObject* owner, const QString& programFile = QString());
  ~TVersionInfo() override;

  // Empty when the version information cannot be read.
  const QString& VersionText() const { return VersionText_; }

  QLabel* FileVersionLabel() const { return FileVersionLabel_; }
  // Shows the version in `label` ("#File Version#" in design mode) and links it; none unlinks.
  void SetFileVersionLabel(QLabel* label);
  // Once the window's controls are all in place: the linked label shows the version.
  void Loaded();
  // A component of the window comes or goes; the linked label going away unlinks it.
  void Notification(QObject* component, TOperation operation);

  // Set while the window is being designed rather than run; tests set it.
  static bool DesignMode;

 private:
  QString VersionText_;
  QLabel* FileVersionLabel_ = nullptr;
  // The same label seen as a component, compared when a component goes away (by then it is no
  // label any more).
  QObject* linkedComponent_ = nullptr;
};
