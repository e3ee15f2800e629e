#pragma once
// File > Print and the toolbar's Print: the chart of a graph window through the chart's own print
// dialog, a table page by page on the printer that File > Printer Setup chose, and for the
// data-logger window a choice between the two.
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QMdiArea;
class QPrinter;
class QWidget;
class TFileDialog;
class TStringGrid;

class TablePrinting {
 public:
  // `owner` owns the dialogs (the main window); `printer` is the printer the set-up dialog
  // configures; `labelFont` gives the font tables are printed in; `printFileDialog` asks where a
  // print to a file goes (a save dialog that asks before replacing a file).
  TablePrinting(QMdiArea& mdiArea, QWidget* owner, std::function<QPrinter&()> printer,
                std::function<QFont()> labelFont, TFileDialog& printFileDialog);

  // Prints what the active child window shows; any other window, or none, prints nothing.
  void Print1Click();
  // Asks for the rows and prints them, 50 a page, each page with its frame, rules and header.
  void PrintGrid(TStringGrid& grid);

  // The system's printers; tests put a list of their own here.
  std::function<QStringList()> AvailablePrinters;

 private:
  // The PDF file a table goes to when the printer writes a file or has nowhere to write; empty
  // when the user cancelled.
  QString AskPrintFileName(QPrinter& setUp);

  QMdiArea& mdiArea_;
  QWidget* owner_;
  std::function<QPrinter&()> printer_;
  std::function<QFont()> labelFont_;
  TFileDialog& printFileDialog_;
};
