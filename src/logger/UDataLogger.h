#pragma once
// The data-logger window: the list of data sets on the left with the chosen set's extremes below
// it, the set's graph at the top right and its records as a table at the bottom right, with a
// cursor line on the graph at the record chosen in the table. It browses the shared data-set
// table, which it frees when it closes.
//
// Showing a set processes window messages once (its progress window must appear), and the
// download shows its first set while it still has the port. So the window takes a hold of the
// exchange lock while it shows a set, and refuses to close, and to show another set, while any
// exchange runs.
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "LoggerServices.h"
#include "StringGrid.h"

class PESGraph;
class QMdiSubWindow;
class QSplitter;

// A caption that tells of clicks.
class TStaticText : public QLabel {
  Q_OBJECT
 public:
  TStaticText(const QString& caption, QWidget* parent);
 signals:
  void Click();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class TfrmDataLogger : public QWidget {
  Q_OBJECT

 public:
  enum class TPane { DataSets, Graph, Tabular };

  // Creating the window runs its create step (InitialDataLogger).
  explicit TfrmDataLogger(const LoggerServices& services, QWidget* parent = nullptr);
  ~TfrmDataLogger() override;

  // Puts the window into the MDI area as the active child, in the state the create step gave it
  // (maximized); `restored` is the frame's place and size in the normal state.
  void ShowInMdiArea(QMdiArea& area, const QRect& restored);
  // The window that holds the data logger: its MDI subwindow, or the window itself.
  QWidget* Frame() const;
  // Back from minimised, into the state it had before (a maximized window stays maximized), and
  // the active child, in front: the commands that restore the window are there to show it.
  void Restore();
  // The height of the set list; the extremes below it take the rest of the left side.
  void SetSetListHeight(int height);

  void InitialDataLogger();
  // Lists the sets of the decoded table in the set list (the decoder's last step).
  void FillSetList();
  // Fills the record table, the chart and the extremes from set `n` of the table and puts the
  // cursor line at its first record. Nothing happens when set n is not in the table (any more).
  void ShowDataSet(int n);
  void ShowCursorAt(int n);
  void HighlightPane(TPane pane);

  // Event handlers, named as the program names them.
  void FormCreate();
  void FormShow() {}
  // Frees the data-set table; the window itself is freed once closed.
  void FormClose();
  void StaticText1Click() { HighlightPane(TPane::DataSets); }
  void StaticText3Click() { HighlightPane(TPane::Graph); }
  void PESGraph1Click() { HighlightPane(TPane::Graph); }
  void StaticText4Click() { HighlightPane(TPane::Tabular); }
  void Grid1Click();
  void Grid2Click();
  void PESGraph1ZoomIn();
  void PESGraph1CustomizeDlg();

  QWidget* Panel3 = nullptr;
  TStaticText* StaticText1 = nullptr;  // "Data Sets"
  TStringGrid* Grid2 = nullptr;        // the set list
  QWidget* Panel4 = nullptr;           // the extremes
  QLabel* T1MAX = nullptr;
  QLabel* T1MIN = nullptr;
  QLabel* T2MAX = nullptr;
  QLabel* T2MIN = nullptr;
  QLabel* Label2 = nullptr;  // "td MAX"
  QLabel* Label1 = nullptr;  // "td MIN"
  QLabel* lblT1MAX = nullptr;
  QLabel* lblT1MIN = nullptr;
  QLabel* lblT2MAX = nullptr;
  QLabel* lblT2MIN = nullptr;
  QLabel* lbltdMAX = nullptr;
  QLabel* lbltdMIN = nullptr;
  QWidget* Panel2 = nullptr;
  QWidget* Panel5 = nullptr;
  TStaticText* StaticText3 = nullptr;  // "Graph"
  PESGraph* PESGraph1 = nullptr;
  QWidget* Panel6 = nullptr;
  TStaticText* StaticText4 = nullptr;  // "Tabular"
  TStringGrid* Grid1 = nullptr;        // the record table

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  // ShowCursorAt without the chart's redraw.
  void PlaceCursorLine(int n);

  LoggerServices services_;
  TSharedRecords& records_;
  QPointer<QMdiSubWindow> sub_;
  // Whether the window was maximized when it was minimised: the area's frame forgets it.
  bool maximizedWhenMinimised_ = false;
  QSplitter* leftSplitter_ = nullptr;
  QSplitter* rightSplitter_ = nullptr;
};
