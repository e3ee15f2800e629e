#pragma once
// The main window's data-logger commands: the memory download (Data Logger), the decoder that
// turns a memory image into the data-set table, and the collection files (*.REC). The main window
// owns one of these and forwards its command handler here; the Open and Save commands call the
// collection files' part.
#include <QPointer>
#include <QString>

#include "LoggerServices.h"

class TfrmDataLogger;
enum class ImageVerdict;

// The longest collection file opened: the meter's 24-bit address space.
constexpr qint64 kMaxCollectionFileSize = 16 * 1024 * 1024;

class LoggerCommands {
 public:
  explicit LoggerCommands(const LoggerServices& services);

  // Data Logger: downloads the meter's memory and shows its first set.
  void DataLogger1Click();
  // The message of an image that does not decode (or cannot be read whole).
  static void ShowReadError();
  // Decodes DataSetTable.MemoryImage into the table and the data-logger window's set list; true
  // when every set decoded. Needs the data-logger window.
  bool DecodeMemoryImage();
  // Save's choice for collections: the image the data-logger window's sets were decoded from (by
  // the last download that brought sets, or from the collection opened), written byte for byte to
  // a chosen file. With no sets listed nothing is written, and the user is told; so is a file that
  // cannot be created or written whole.
  void SaveRecFile();
  // Open's choice for collections: a file's image decoded into the data-logger window.
  void OpenRecFile();

  // The folder and file that keep the last download's image.
  QString TemporaryFolder() const;
  QString TemporaryFile() const;

 private:
  enum class DownloadEnd { Complete, ThirdError, Stopped };
  // The port taken from the link, the memory downloaded, kept and decoded into the window, and
  // the port given back; true when the user is to be told that the meter could not be read.
  bool TakeMemory(const QPointer<TfrmDataLogger>& window);
  // DecodeMemoryImage without its message.
  ImageVerdict DecodeIntoTable();
  // The exchange itself, from 'c' to the last block, with its progress window; port errors go
  // to the caller.
  DownloadEnd Download();
  // The data-logger window brought back, or made and laid out; `setListMargin` is what the set
  // list leaves of the window's height.
  TfrmDataLogger* ShowDataLoggerWindow(int setListMargin, bool takeTitles);
  // Writes the image to the temporary file, whole or not at all; nothing is reported.
  void WriteTemporaryFile();

  LoggerServices services_;
  TSharedRecords& records_;
};

// The message ShowReadError shows.
extern const char* const kReadErrorText;
// What Save says when asked to save all data sets of a window that lists none.
extern const char* const kNoDataSetsText;
