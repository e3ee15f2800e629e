#pragma once
// The main window's two file dialogs as the file commands drive them: a command sets the
// properties it needs, runs the dialog, and reads the chosen name. The properties keep their
// values from one command to the next, like the dialogs themselves; the commands rely on that
// (the open dialog's folder is set once at start-up, a save dialog may start with the last name).
//
// The main window answers with its OpenDialog1 and SaveDialog1 (QtFileDialog below); tests hand
// the commands a TFileDialog whose Execute picks a name or cancels.
#include <QString>

class QFileDialog;

class TFileDialog {
 public:
  virtual ~TFileDialog() = default;

  // Added to a chosen name that has no extension; without the dot ("REC").
  QString DefaultExt;
  // Pairs of description and patterns, all separated by '|'; patterns within a pair by ';':
  // "Data Sets Collection (*.REC)|*.REC".
  QString Filter;
  // The name the dialog starts with; after a confirmed Execute, the chosen file's full path.
  QString FileName;
  // The folder the dialog starts in; empty leaves the dialog where it was.
  QString InitialDir;

  // Shows the dialog modally; true when the user confirmed a name.
  virtual bool Execute() = 0;
};

// The two dialogs a command may use.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual TFileDialog& OpenDialog() = 0;  // OpenDialog1
  virtual TFileDialog& SaveDialog() = 0;  // SaveDialog1
};

// A TFileDialog over a QFileDialog that its owner keeps (the main window's OpenDialog1 or
// SaveDialog1); whether it opens or saves, and whether it asks before replacing a file, is that
// dialog's own setting.
class QtFileDialog final : public TFileDialog {
 public:
  explicit QtFileDialog(QFileDialog& dialog) : dialog_(dialog) {}
  bool Execute() override;

 private:
  QFileDialog& dialog_;
};

// The extension a name typed without one gets under a name filter ("... (*.CSV *.csv)" -> "CSV"):
// its first pattern's, or defaultExt when that pattern names no single extension ("*.*").
QString ExtensionForNameFilter(const QString& nameFilter, const QString& defaultExt);

// The filter's pairs as the name filters of a QFileDialog: "description (patterns)"; "*.*", every
// file, becomes the dialog's "*".
QStringList NameFiltersFromFilter(const QString& filter);
