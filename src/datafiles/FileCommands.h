#pragma once
// The main window's file commands: File > Open and File > Save (and their toolbar buttons), the
// save of one chart, the text export of charts and grids, the text import into a new list window
// and the opening of graph files into new graph windows. The main window owns one of these and
// forwards each handler of that name here in one line.
#include <QChar>
#include <QPointer>
#include <QString>

#include "SharedRecords.h"

class FileDialogs;
class GraphHost;
class PESGraph;
class QMdiArea;
class QWidget;
class TStringGrid;
class TfrmGraph;
class TfrmList;

// What the file commands need of the main window and of the data logger.
class FileCommandsHost {
 public:
  virtual ~FileCommandsHost() = default;
  // The data-set collections, each with its own file dialog.
  virtual void OpenRecFile() = 0;
  virtual void SaveRecFile() = 0;
  // A download or a data set's display runs: Open must not start inside it.
  virtual bool ExchangeBusy() const = 0;
};

// The program's texts of the file dialogs' filters, as description|patterns pairs.
QString TextFileFilter();   // Open's text files and the grid export
QString GraphFileFilter();  // Open's graph files
QString SaveGraphFilter();  // the save of one chart

class FileCommands {
 public:
  // `owner` (the main window) owns the dialogs and the list and graph windows the commands make;
  // `mdiArea` is where those windows open and where the active window is looked up.
  FileCommands(TSharedRecords& records, QMdiArea& mdiArea, GraphHost& graphHost, FileDialogs& dialogs,
               FileCommandsHost& host, QWidget* owner);

  void Open1Click();
  void Save1Click();

  // Asks for a file name and writes the chart as a graph file (".ghf"), tab-separated text
  // (".txt") or comma-separated text (".csv"), by the name's extension in any letter case; under
  // any other name nothing is written and the user is told so. `realTime` is set for the
  // real-time graph only.
  void SaveGraph(PESGraph& chart, bool realTime);
  // The chart's points in a range the user chooses, one line each, into `fileName`.
  void ExportGraphText(PESGraph& chart, const QString& fileName, QChar separator, bool realTime);
  // Asks for a file name, then writes the grid's rows in a range the user chooses (column 0, the
  // row number, left out).
  void ExportGrid(TStringGrid& grid);

  // A new list window, captioned with the file name, with the file's lines as its rows. The
  // window opens also when the file cannot be read; a file with more lines than a list holds
  // fills the list and says how many rows were read.
  TfrmList* ImportTextFile(const QString& fileName);
  // A new graph window, captioned with the file name, showing the chart state the graph file
  // holds. A file that cannot be opened or is shorter than its length field raises the stream
  // error with the window left as it was made; an archive the chart cannot read is shown as far
  // as it was loaded, with a message.
  TfrmGraph* OpenGraphFile(const QString& fileName);

  // Rows a list opened from a file takes; tests lower it.
  int MaxImportRows = 0;

 private:
  void SetSaveDialogFolder();

  TSharedRecords& records_;
  QMdiArea& mdiArea_;
  GraphHost& graphHost_;
  FileDialogs& dialogs_;
  FileCommandsHost& host_;
  QPointer<QWidget> owner_;
};
