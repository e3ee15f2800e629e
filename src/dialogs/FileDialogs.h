#pragma once
// The main window's two file dialogs as the file commands drive them: a command sets the
// properties it needs, runs the dialog, and reads the chosen name. The properties keep their
// values from one command to the next, like the dialogs themselves; the commands rely on that
// (the open dialog's folder is set once at start-up, a save dialog may start with the last name).
//
// The main window answers with its OpenDialog1 and SaveDialog1 (QtFileDialog below); tests hand
// the commands a TFileDialog whose Execute picks a name or cancels.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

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

// A QFileDialog made the first time something reaches for it. Making one decodes dozens of icons
// and starts a thread that watches the file system: the first window need not wait for that.
// The dialog is a child of `parent`; `setUp` gives it its settings as it is made.
//
// Once a command has run it, the dialog is let go again (Release): a hidden dialog keeps watching
// every folder it listed and re-reads them at each change, which costs a busy folder's program
// processor time while it sits idle. The next use makes a fresh one in the same folder, with the
// same history, side bar, view and size.
class DeferredFileDialog {
 public:
  DeferredFileDialog(QWidget* parent, std::function<void(QFileDialog&)> setUp);
  DeferredFileDialog(const DeferredFileDialog&) = delete;
  DeferredFileDialog& operator=(const DeferredFileDialog&) = delete;

  QFileDialog& operator*();
  QFileDialog* operator->() { return &**this; }
  bool Made() const { return !dialog_.isNull(); }
  // The folder the dialog starts in: set on the dialog now when it exists, or as it is made.
  void SetDirectory(const QString& folder);
  // Keeps what the user set up in the dialog and frees it; the next use makes a new one.
  void Release();

 private:
  QWidget* parent_;
  std::function<void(QFileDialog&)> setUp_;
  std::optional<QString> directory_;
  QByteArray state_;     // the released dialog's history, side bar and view
  QByteArray geometry_;  // and its size and place
  QPointer<QFileDialog> dialog_;
};

// A TFileDialog over a QFileDialog that its owner keeps (the main window's OpenDialog1 or
// SaveDialog1); whether it opens or saves, and whether it asks before replacing a file, is that
// dialog's own setting.
class QtFileDialog final : public TFileDialog {
 public:
  explicit QtFileDialog(QFileDialog& dialog) : dialog_([&dialog]() -> QFileDialog& { return dialog; }) {}
  explicit QtFileDialog(DeferredFileDialog& dialog)
      : dialog_([&dialog]() -> QFileDialog& { return *dialog; }), release_([&dialog] { dialog.Release(); }) {}
  bool Execute() override;

 private:
  std::function<QFileDialog&()> dialog_;
  std::function<void()> release_;  // lets a deferred dialog go once it has been run
};

// Sets the dialog to choose a PDF file to print to: a name typed without an extension gets ".pdf".
void ChoosePdfFile(TFileDialog& dialog);

// The extension a name typed without one gets under a name filter ("... (*.CSV *.csv)" -> "CSV"):
// its first pattern's, or defaultExt when that pattern names no single extension ("*.*").
QString ExtensionForNameFilter(const QString& nameFilter, const QString& defaultExt);

// The filter's pairs as the name filters of a QFileDialog: "description (patterns)"; "*.*", every
// file, becomes the dialog's "*".
QStringList NameFiltersFromFilter(const QString& filter);
