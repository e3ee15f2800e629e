/*
 * Runs File > Open and File > Save for the main window and builds the filter texts that their file
 * dialogs use. Each command first shows a three-button choice dialog: collection, single data set
 * or graph. It then sets up the shared open or save dialog from FileDialogs and passes the chosen
 * name to the host, to an import or export, or to a new graph window. Save picks its target from
 * the kind of the active MDI child. Modal dialogs let the user close windows, so guarded pointers
 * are checked after each dialog before a window or chart is touched.
 */
#include "FileCommands.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QPushButton>

#include "ActiveChild.h"
#include "ChartSetup.h"
#include "DateTime.h"
#include "FileDialogs.h"
#include "GraphFile.h"
#include "LocaleFormats.h"
#include "PESGraph.h"
#include "ShowMessage.h"
#include "StringGrid.h"
#include "SystemServices.h"
#include "UDataLogger.h"
#include "UGraph.h"
#include "UList.h"
#include "UOpenSave.h"

namespace {
// Each entry is the text the user sees. The filter functions follow it with '|' and its patterns,
// while the all-files entry already carries its own pattern.
const QLatin1String kTxtEntry("TXT file(*.txt,data seperated by tab)");
const QLatin1String kCsvEntry("EXCEL file format(*.CSV,seperated by comma)");
const QLatin1String kAllEntry("All files (*.*)|*.*");
const QLatin1String kGhfEntry("Graph file(*.ghf)");

// Comma-separated files are offered only where the comma is not the decimal separator.
bool OfferCsv() { return LocaleDecimalSeparator() != QLatin1Char(','); }

// The choice dialog of one command, freed when the command ends unless its owner went first and
// took it along.
struct ChoiceDialog {
  ChoiceDialog(QWidget* owner, const QString& caption, const QString& sets, const QString& singleSet,
               const QString& graph) {
    frmOpenSave = new TfrmOpenSave(owner);
    frmOpenSave->setWindowTitle(caption);
    frmOpenSave->btnOpenSets->setText(sets);
    frmOpenSave->btnOpenSingleSet->setText(singleSet);
    frmOpenSave->btnOpenGraph->setText(graph);
  }
  // Deleting through data() of a guarded pointer that went null does nothing, so a dialog already
  // freed with its owner is not freed twice.
  ~ChoiceDialog() { delete frmOpenSave.data(); }
  int ShowModal() { return frmOpenSave->ShowModal(); }
};
}  // namespace

// Where the comma is the decimal separator, the CSV pair is left out, which gives the text pair
// and then the all-files pair. Otherwise the order is text, CSV, all files.
QString TextFileFilter() {
  if (!OfferCsv()) return kTxtEntry + QStringLiteral("|*.txt;*.TXT|") + kAllEntry;
  return kTxtEntry + QStringLiteral("|*.TXT;*.txt|") + kCsvEntry + QStringLiteral("|*.CSV;*.csv|") +
         kAllEntry;
}

QString GraphFileFilter() { return kGhfEntry + QStringLiteral("|*.GHF;*.ghf"); }

QString SaveGraphFilter() {
  QString filter = kGhfEntry + QStringLiteral("|*.GHF|") + kTxtEntry + QStringLiteral("|*.TXT");
  if (OfferCsv()) filter += QLatin1Char('|') + kCsvEntry + QStringLiteral("|*.CSV");
  return filter;
}

// This is one row below the grid's limit, as a list's data rows count from 1.
FileCommands::FileCommands(TSharedRecords& records, QMdiArea& mdiArea, GraphHost& graphHost,
                           FileDialogs& dialogs, FileCommandsHost& host, QWidget* owner)
    : MaxImportRows(TStringGrid::kMaxRows - 1),
      records_(records),
      mdiArea_(mdiArea),
      graphHost_(graphHost),
      dialogs_(dialogs),
      host_(host),
      owner_(owner) {}

void FileCommands::SetSaveDialogFolder() {
  const QString& folder = records_.AppSettings.DataFolder;
  QString program = ProgramFolder();
  if (!program.endsWith(QLatin1Char('/'))) program += QLatin1Char('/');
  // An empty data folder falls back to the program folder, with a '/' appended when it lacks one.
  dialogs_.SaveDialog().InitialDir = folder.isEmpty() ? program : folder;
}

// ---- Open -----------------------------------------------------------------------------------------

void FileCommands::Open1Click() {
  if (host_.ExchangeBusy()) return;
  const QString singleSet =
      OfferCsv() ? QStringLiteral("Open a data set(*.TXT,*.CSV)") : QStringLiteral("Open a data set(*.TXT)");
  ChoiceDialog choice(owner_, QStringLiteral("Open File"),
                      QStringLiteral("Open a data set collection file(*.rec)"), singleSet,
                      QStringLiteral("Open a Graph File(*.GHF)"));
  // The result names the button that ended the dialog: 1 is the collection, 7 a single set and 9 a
  // graph file. Any other result, such as a cancel, does nothing.
  const int result = choice.ShowModal();
  TFileDialog& dialog = dialogs_.OpenDialog();
  // Cleared so that the dialog does not offer the last file chosen.
  dialog.FileName.clear();
  switch (result) {
    case 1:
      host_.OpenRecFile();
      break;
    case 7:
      dialog.DefaultExt = QStringLiteral("TXT");
      dialog.Filter = TextFileFilter();
      if (dialog.Execute()) ImportTextFile(dialog.FileName);
      break;
    case 9:
      dialog.DefaultExt = QStringLiteral("GHF");
      dialog.Filter = GraphFileFilter();
      if (dialog.Execute()) OpenGraphFile(dialog.FileName);
      break;
    default:
      break;
  }
}

TfrmGraph* FileCommands::OpenGraphFile(const QString& fileName) {
  auto* graph = new TfrmGraph(records_, graphHost_);
  graph->setWindowTitle(fileName);
  graph->ShowInMdiArea(mdiArea_);
  // The chart shows exactly the state the file holds: no chart set-up and no template here.
  const bool loaded = LoadGraphFile(*graph->PESGraph1, fileName);
  // This runs whether or not the load succeeded, so the chart is redrawn with as much state as was
  // read.
  graph->PESGraph1->PEactions(sgReinitAndReset);
  if (!loaded) ShowMessage(QStringLiteral("This graph file could not be read."));
  return graph;
}

// ---- Save -----------------------------------------------------------------------------------------

void FileCommands::Save1Click() {
  const ActiveChild child = ActiveChildWindow(mdiArea_);
  SetSaveDialogFolder();
  switch (child.Kind) {
    case ChildKind::DataLogger: {
      // The data logger may close while the choice dialog is up. The set and graph saves check
      // this guard first, while the collection save needs no window.
      QPointer<QWidget> window = child.Window;
      const QString singleSet = OfferCsv() ? QStringLiteral("Save a single data set(*.TXT,*.CSV)")
                                           : QStringLiteral("Save a single data set(*.TXT)");
      ChoiceDialog choice(owner_, QStringLiteral("Save File"),
                          QStringLiteral("Save all data sets to a data set collection file(*.REC)"),
                          singleSet, QStringLiteral("Save Graph File(*.GHF)"));
      const int result = choice.ShowModal();
      dialogs_.SaveDialog().FileName.clear();
      if (result == 1) {
        host_.SaveRecFile();
      } else if (result == 7 && window) {
        ExportGrid(*static_cast<TfrmDataLogger*>(window.data())->Grid1);
      } else if (result == 9 && window) {
        SaveGraph(*static_cast<TfrmDataLogger*>(window.data())->PESGraph1, false);
      }
      break;
    }
    case ChildKind::Graph: {
      auto* graph = static_cast<TfrmGraph*>(child.Window);
      // Only the window captioned as the real-time graph is saved in real-time form.
      SaveGraph(*graph->PESGraph1, graph->windowTitle() == QLatin1String(kRealTimeGraphCaption));
      break;
    }
    case ChildKind::List:
      ExportGrid(*static_cast<TfrmList*>(child.Window)->Grid1);
      break;
    case ChildKind::None:
      ShowMessage(QStringLiteral("Did not choose any graph or list window."));
      break;
  }
}

void FileCommands::SaveGraph(PESGraph& chart, bool realTime) {
  // Watches the chart across the save dialog: if the chart goes meanwhile, nothing is written.
  QPointer<PESGraph> guard(&chart);
  SetSaveDialogFolder();
  TFileDialog& dialog = dialogs_.SaveDialog();
  dialog.Filter = SaveGraphFilter();
  dialog.DefaultExt = QStringLiteral("GHF");
  if (!dialog.Execute() || !guard) return;
  const QString fileName = dialog.FileName;
  const QString name = QFileInfo(fileName).fileName();
  // The extension comes from the last dot of the name without its folder. "run.v2/data" therefore
  // has none and gets the message, while "Data.GHF" gives ".ghf".
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString extension = dot >= 0 ? name.mid(dot).toLower() : QString();
  if (extension == QLatin1String(".ghf"))
    StoreGraphFile(chart, fileName);
  else if (extension == QLatin1String(".txt"))
    ExportGraphText(chart, fileName, QLatin1Char('\t'), realTime);
  else if (extension == QLatin1String(".csv"))
    ExportGraphText(chart, fileName, QLatin1Char(','), realTime);
  else
    // Written in the kind the dialog's type names, the file would not say what it holds: Open
    // would not list it, and text read back by its name would take the wrong separator.
    ShowMessage(QStringLiteral("Nothing was saved to \"%1\". A graph is saved under a name ending in .GHF "
                               "(graph file), .TXT (text with tabs) or .CSV (text with commas).")
                    .arg(fileName));
}
