#include "LoggerCommands.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <array>
#include <stdexcept>

#include "ChartSetup.h"
#include "MdiChild.h"
#include "MemoryImage.h"
#include "MeterFrames.h"
#include "PESGraph.h"
#include "ShowMessage.h"
#include "SystemServices.h"
#include "UDataLogger.h"
#include "UScope.h"

const char* const kNoDataSetsText = "The window lists no data sets: nothing was saved.";

const char* const kReadErrorText =
    "There was error when reading data from meter, please \tmake sure meter is connected well and power of "
    "meter is on and  \tmeter is not recording, then try again.";

namespace {

constexpr int kBlockSize = 64;
constexpr int kBlockWithChecksum = kBlockSize + 1;
constexpr int kBlockBufferSize = 257;
constexpr int kDumpReplyLength = 10;
constexpr int kBlockErrorLimit = 3;
constexpr double kReplyWait = 2.0 / 86400.0;
constexpr uint32_t kStopPauseMs = 1000;
constexpr const char* kCollectionFilter = "Data Sets Collection (*.REC)|*.REC";

// The main window's client area as its own layout sees it: the window without its menu bar.
QSize MainClientSize(QWidget& owner) {
  QSize size = owner.size();
  if (auto* main = qobject_cast<QMainWindow*>(&owner); main && main->menuWidget())
    size.rheight() -= main->menuWidget()->height();
  return size;
}

// Keeps a window open: its close box and close() do nothing while the filter is installed.
class RefuseClose : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    event->ignore();
    return true;
  }
};

// The progress window of one download: shown with its byte counts, and freed with its entry in
// the window registry cleared however the download ends, when the child window active before it is
// active again.
class DownloadProgress {
 public:
  DownloadProgress(QWidget& owner, QMdiArea& area, TOpenWindows& windows)
      : windows_(windows), activation_(&area) {
    if (!windows.DownloadProgress) windows.DownloadProgress = new TfrmScope(&owner);
    window_ = windows.DownloadProgress;
    window_->installEventFilter(&refuseClose_);
    window_->Progress1->show();
    window_->lblTotalBytes->show();
    window_->lblBytesReceived->show();
    window_->show();
  }
  ~DownloadProgress() {
    delete window_.data();
    windows_.DownloadProgress = nullptr;
    activation_.GiveBack();
  }
  DownloadProgress(const DownloadProgress&) = delete;
  DownloadProgress& operator=(const DownloadProgress&) = delete;

  void SetTotal(int total) {
    if (!window_) return;
    window_->Progress1->setRange(0, total);
    window_->Progress1->setValue(kImageHeaderSize);
    window_->lblTotalBytes->setText(QString::number(total));
  }
  void SetReceived(int received) {
    if (!window_) return;
    window_->lblBytesReceived->setText(QString::number(received));
    window_->Progress1->setValue(received);
  }

 private:
  TOpenWindows& windows_;
  MdiActivation activation_;
  QPointer<TfrmScope> window_;
  RefuseClose refuseClose_;
};

// Takes `count` waiting bytes from the port into the buffer, a buffer's length at a time, and
// forgets them.
void Discard(TComPort& port, int count, std::array<uint8_t, kBlockBufferSize>& buffer) {
  while (count > 0) {
    const int got = port.Read(buffer.data(), std::min(count, kBlockBufferSize));
    if (got <= 0) return;
    count -= got;
  }
}

}  // namespace

LoggerCommands::LoggerCommands(const LoggerServices& services)
    : services_(services), records_(services.Records) {}

void LoggerCommands::ShowReadError() { ShowMessage(QString::fromUtf8(kReadErrorText)); }

QString LoggerCommands::TemporaryFolder() const {
  const QString& data = records_.AppSettings.DataFolder;
  if (!data.isEmpty()) return data + QStringLiteral("temp");
  QString program = ProgramFolder();
  if (!program.endsWith(QLatin1Char('/'))) program += QLatin1Char('/');
  return program + QStringLiteral("temp");
}

QString LoggerCommands::TemporaryFile() const {
  return TemporaryFolder() + QStringLiteral("/DataSetsTemp.tmp");
}

TfrmDataLogger* LoggerCommands::ShowDataLoggerWindow(int setListMargin, bool takeTitles) {
  TOpenWindows& windows = records_.OpenWindows;
  if (TfrmDataLogger* window = windows.DataLogger) {
    window->Restore();
    return window;
  }
  auto* window = new TfrmDataLogger(services_);
  windows.DataLogger = window;
  window->setWindowTitle(QStringLiteral("DataLogger"));
  // Shown maximized, as the create step left it; this is its place when the user restores it.
  const QSize client = MainClientSize(services_.Owner);
  window->ShowInMdiArea(services_.MdiArea, QRect(0, 0, client.width(), client.height() - 60));
  window->SetSetListHeight(window->height() - setListMargin);

  const TAppSettings& settings = records_.AppSettings;
  PESGraph& chart = *window->PESGraph1;
  const TDateTime now = services_.Main.Time.Now();
  ConfigureChart(settings, chart, 3, 500, now, now + 500 / 86400.0, 30, 130);
  if (takeTitles) {
    chart.SetMainTitle(settings.MainTitle);
    chart.SetSubTitle(settings.SubTitle);
  }
  chart.State().at<int32_t>(KV527_ATTR(AllowGraphAnnotHotSpots)) = 1;
  RedrawChart(chart);
  return window;
}

bool LoggerCommands::DecodeMemoryImage() {
  const ImageVerdict verdict = DecodeIntoTable();
  if (verdict == ImageVerdict::SetDoesNotFit) ShowReadError();
  return verdict == ImageVerdict::Decoded;
}

ImageVerdict LoggerCommands::DecodeIntoTable() {
  TDataSetTable& table = records_.DataSetTable;
  DecodedSets sets;
  const ImageVerdict verdict =
      DecodeImageSets(table.MemoryImage.data(), table.MemoryImage.size(), services_.Main.Time.Now(), sets);
  if (verdict == ImageVerdict::SetDoesNotFit) table.MemoryImage.clear();
  if (verdict != ImageVerdict::Decoded) return verdict;
  table.Count = static_cast<int>(sets.RecordCount.size());
  table.StartTime = std::move(sets.StartTime);
  table.Interval = std::move(sets.Interval);
  table.RecordCount = std::move(sets.RecordCount);
  table.Unit = std::move(sets.Unit);
  table.StartOffset = std::move(sets.StartOffset);
  table.EndOffset = std::move(sets.EndOffset);
  table.ImageCopy = table.MemoryImage;
  table.MemoryImage.clear();
  if (TfrmDataLogger* window = records_.OpenWindows.DataLogger) window->FillSetList();
  return verdict;
}

void LoggerCommands::DataLogger1Click() {
  ExclusiveExchange& exchange = services_.Exchange;
  if (exchange.Busy()) return;
  TDataSetTable& table = records_.DataSetTable;
  table.MemoryImage.clear();
  QPointer<TfrmDataLogger> window = ShowDataLoggerWindow(200, true);
  if (!records_.MeterLink.Connected) {
    ShowMessage(QStringLiteral("No thermometer is connected !"));
    return;
  }

  ExclusiveExchange::Hold hold = exchange.Acquire();
  // The box waits for a person, and the link must not wait with it: it comes once the port is
  // given back. A close asked for meanwhile goes first.
  if (TakeMemory(window) && !exchange.CloseRequested()) ShowReadError();
}

bool LoggerCommands::TakeMemory(const QPointer<TfrmDataLogger>& window) {
  TDataSetTable& table = records_.DataSetTable;
  // The meter resends a block after the last 'n' of a failed download; none of it may reach the
  // receive handler. Every way out gives the timer and the handler back.
  PortTakeOver takeOver(
      services_.Main,
      {IdleWaits::Download,
       TakeOverPlan::DetachHandler,
       {{GiveBackStep::PurgeInput}, {GiveBackStep::StartTimer}, {GiveBackStep::AttachHandler}}});
  // The receive handler's re-handshake has the port: the link is being made again.
  if (!takeOver.Held()) return false;
  table.HasData = false;

  // What came is kept as after a failed download, however the download ends.
  const auto keepWhatCame = [this] {
    try {
      const QString folder = TemporaryFolder();
      if (QFileInfo(folder).isDir() || QDir().mkdir(folder)) WriteTemporaryFile();
    } catch (...) {
    }
  };
  DownloadEnd end;
  try {
    end = Download();
  } catch (const EAbort&) {
    // A port error is the meter gone (the line hung up, the meter switched off or unplugged): the
    // user is told as after three bad blocks, once the port has been given back on the way out.
    keepWhatCame();
    return true;
  } catch (const EComError&) {
    keepWhatCame();
    return true;
  } catch (...) {
    keepWhatCame();
    throw;
  }

  const QString folder = TemporaryFolder();
  if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) throw std::runtime_error(folder.toStdString());
  WriteTemporaryFile();

  // Without a word the window would go on showing the previous data as if this download had
  // brought it.
  bool readError = end == DownloadEnd::ThirdError;
  if (end == DownloadEnd::Complete && window) {
    const ImageVerdict verdict = DecodeIntoTable();
    readError = verdict == ImageVerdict::SetDoesNotFit;
    if (verdict == ImageVerdict::Decoded) {
      window->ShowDataSet(0);
      table.HasData = true;
    }
  }
  takeOver.Finish();
  return readError;
}

LoggerCommands::DownloadEnd LoggerCommands::Download() {
  TComPort& port = services_.Main.Port;
  Clock& clock = services_.Main.Time;
  const ExclusiveExchange& exchange = services_.Exchange;
  std::vector<uint8_t>& image = records_.DataSetTable.MemoryImage;
  std::array<uint8_t, kBlockBufferSize> buffer{};
  int received = 0;
  int errors = 0;
  int expected = 0;

  WriteCommand(port, 'c');
  Delay(clock, kStopPauseMs);
  port.PurgeInput();
  if (exchange.CloseRequested()) return DownloadEnd::Stopped;

  DownloadProgress progress(services_.Owner, services_.MdiArea, records_.OpenWindows);
  WriteCommand(port, 'P');
  {
    // The reply only tells that memory follows; a short one stays for the first block.
    WallClockWait wait(clock, kReplyWait);
    if (WaitForReply(port, kDumpReplyLength, wait)) port.Read(buffer.data(), kDumpReplyLength);
  }

  while (errors < kBlockErrorLimit) {
    WallClockWait wait(clock, kReplyWait);
    WaitForReply(port, kBlockWithChecksum, wait);
    const int waiting = port.PendingInputCount();
    const int got =
        waiting >= kBlockWithChecksum ? port.Read(buffer.data(), std::min(waiting, kBlockBufferSize)) : 0;
    if (got < kBlockWithChecksum) {
      Discard(port, waiting - got, buffer);
      ++errors;
      clock.ProcessMessages();
      WriteCommand(port, 'n');
    } else {
      uint8_t checksum = 0;
      for (int i = 0; i < kBlockSize; ++i) checksum = static_cast<uint8_t>(checksum + buffer[i]);
      image.insert(image.end(), buffer.begin(), buffer.begin() + kBlockSize);
      received += kBlockSize;
      const bool good = checksum == buffer[kBlockSize];
      Discard(port, waiting - got, buffer);
      if (good) {
        WriteCommand(port, 'y');
        if (received == kImageHeaderSize) {
          expected = ExpectedImageSize(image.data());
          progress.SetTotal(expected);
        }
        progress.SetReceived(received);
        clock.ProcessMessages();
      } else {
        ++errors;
        clock.ProcessMessages();
        WriteCommand(port, 'n');
        image.resize(image.size() - kBlockSize);
        received -= kBlockSize;
      }
    }
    if (received >= kImageHeaderSize && received >= expected) return DownloadEnd::Complete;
    // A termination signal came in the message processing: the program closes once the port is
    // given back.
    if (exchange.CloseRequested()) return DownloadEnd::Stopped;
  }
  return DownloadEnd::ThirdError;
}

void LoggerCommands::WriteTemporaryFile() {
  const std::vector<uint8_t>& image = records_.DataSetTable.MemoryImage;
  // Written beside the old one and put in its place when complete: a failed write leaves the
  // last image as it was.
  WriteFileWhole(TemporaryFile(), reinterpret_cast<const char*>(image.data()),
                 static_cast<qint64>(image.size()));
}

void LoggerCommands::SaveRecFile() {
  // The sets the window lists are saved, as the image they were decoded from: a download that
  // failed since, or a collection opened, leaves the last download's file holding something else.
  const std::vector<uint8_t>& image = records_.DataSetTable.ImageCopy;
  if (records_.DataSetTable.Count == 0 || image.empty()) {
    ShowMessage(QString::fromLatin1(kNoDataSetsText));
    return;
  }
  TFileDialog& dialog = services_.Dialogs.SaveDialog();
  dialog.DefaultExt = QStringLiteral("REC");
  dialog.Filter = QString::fromLatin1(kCollectionFilter);
  if (!dialog.Execute()) return;
  QString failure;
  if (!WriteFileWhole(dialog.FileName, reinterpret_cast<const char*>(image.data()),
                      static_cast<qint64>(image.size()), &failure))
    ShowMessage(failure);
}

void LoggerCommands::OpenRecFile() {
  if (services_.Exchange.Busy()) return;
  TFileDialog& dialog = services_.Dialogs.OpenDialog();
  dialog.DefaultExt = QStringLiteral("REC");
  dialog.Filter = QString::fromLatin1(kCollectionFilter);
  if (!dialog.Execute()) return;
  QFile file(dialog.FileName);
  if (!OpenFileForReading(file)) return;
  // Read with a limit: a device or a growing file has no size to trust.
  const QByteArray bytes = file.read(kMaxCollectionFileSize + 1);
  file.close();
  if (bytes.size() > kMaxCollectionFileSize) {
    ShowReadError();
    return;
  }
  TDataSetTable& table = records_.DataSetTable;
  table.MemoryImage.assign(bytes.begin(), bytes.end());
  QPointer<TfrmDataLogger> window = ShowDataLoggerWindow(144, false);
  if (DecodeMemoryImage() && window) {
    window->ShowDataSet(0);
    table.HasData = true;
  }
}
