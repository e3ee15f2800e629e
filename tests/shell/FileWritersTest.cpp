// Every writer of the program when its write fails on the way (a size limit stands in for a full
// disk: the same failure at the same point): the file that was there stays whole, and the user is
// told what the writer's own rules say. A folder that takes no new files is written in place,
// with the same bytes when all goes well and the same promise when it fails. And File > Open on a
// named pipe, for each kind of file, ends as that kind's failure instead of waiting for a writer.
#include <QMdiSubWindow>
#include <QPushButton>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "AtomicFileWriter.h"
#include "AwkwardFiles.h"
#include "ChartSetup.h"
#include "FileCommands.h"
#include "LoggerFixture.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "Settings.h"
#include "StringGrid.h"
#include "UList.h"
#include "UOpenSave.h"
#include "UPrintProgress.h"
#include "UProgress.h"
#include "UScope.h"

namespace {

// Two sets of 40 records: 640 bytes, well beyond the limit.
Image TwoSets() {
  SetSpec a, b;
  for (int i = 0; i < 40; ++i) a.records.push_back(Record(500 + i, 250));
  b.records = a.records;
  return BuildImage({a, b});
}

const QByteArray kOld("old bytes\r\n");
constexpr rlim_t kLimit = 64;  // above the old file, below every new one

// The Open and Save commands' side of the main window, as the main window answers it.
class LoggerAsHost : public FileCommandsHost {
 public:
  LoggerAsHost(LoggerCommands& logger, const ExclusiveExchange& exchange)
      : logger_(logger), exchange_(exchange) {}
  void OpenRecFile() override { logger_.OpenRecFile(); }
  void SaveRecFile() override { logger_.SaveRecFile(); }
  bool ExchangeBusy() const override { return exchange_.Busy(); }

 private:
  LoggerCommands& logger_;
  const ExclusiveExchange& exchange_;
};

void ConfirmRange() {
  WhenModalOpens([](QWidget* modal) {
    if (auto* scope = qobject_cast<TfrmScope*>(modal)) scope->BitBtn1->click();
  });
}

// The writers' commands over the logger's fixture, open to the table of cases below.
class FileWriters : public LoggerTest {
 public:
  using LoggerTest::Boxes;
  using LoggerTest::Host;
  using LoggerTest::Logger;
  using LoggerTest::Records;
  using LoggerTest::RunDataLogger;

  FileWriters() {
    folder_ = Records.AppSettings.DataFolder + QStringLiteral("files");
    QDir().mkpath(folder_);
    QDir().mkpath(Logger->TemporaryFolder());
    Graph = new TfrmGraph(Records, Host);
    Graph->ShowInMdiArea(*Mdi);
    PESGraph& chart = *Graph->PESGraph1;
    chart.SetSubsets(3);
    chart.SetPoints(20);
    for (int p = 0; p < 20; ++p)
      for (int s = 0; s < 3; ++s) {
        chart.SetXDataII(s, p, 45000.5 + p / 1440.0);
        chart.SetYData(s, p, static_cast<float>(p + s));
      }
    List = new TfrmList(Records.OpenWindows);
    List->ShowInMdiArea(*Mdi);
    List->FormShow();
    List->Grid1->SetRowCount(11);
    for (int r = 1; r <= 10; ++r)
      for (int c = 1; c < 7; ++c) List->Grid1->SetCell(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
  }

  QString InFolder(const char* name) const { return folder_ + QLatin1Char('/') + QLatin1String(name); }

  QWidget* NewestWindow() const { return Mdi->subWindowList(QMdiArea::CreationOrder).back()->widget(); }

  void Choose(QPushButton* TfrmOpenSave::*button) {
    WhenModalOpens([button](QWidget* modal) {
      if (auto* choice = qobject_cast<TfrmOpenSave*>(modal)) (choice->*button)->click();
    });
  }

  FakeLoggingMeter Memory{Meter, TwoSets()};
  LoggerAsHost FileHost{*Logger, Exchange};
  FileCommands Commands{Records, *Mdi, Host, Host, FileHost, Mdi};
  TfrmGraph* Graph = nullptr;
  TfrmList* List = nullptr;

 private:
  QString folder_;
};

// What the user is told when a writer's write fails.
enum class Told {
  Nothing,
  WriteFailure,      // "Cannot write file "<the file>". File too large"
  StreamWriteError,  // the graph-file container's error, in the standard error box
  UnableToWrite,     // the settings file's error, "Unable to write to <the file>", in the same box
};

struct WriterCase {
  const char* what;
  // The file written; the writer runs with a file holding kOld there, unless it makes new ones only.
  std::function<QString(FileWriters&)> target;
  bool writesOverOldFiles;
  Told told;
  // The command, run where writes fail (or, in place, where they succeed); file dialogs answer
  // with the target.
  std::function<void(FileWriters&, const QString& target)> run;
  // What follows, where writes succeed again.
  std::function<void(FileWriters&)> then = nullptr;
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.what; }

// Texts and bytes as gtest can show them.
std::string Shown(const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); }
std::string Shown(const QByteArray& bytes) { return bytes.toStdString(); }

const WriterCase kWriters[] = {
    {"settings at close", [](FileWriters& t) { return t.InFolder("kv527.INI"); }, true, Told::UnableToWrite,
     [](FileWriters& t, const QString& target) {
       Guarded([&] { WriteSettingsFile(target, t.Records.AppSettings, t.Records.MeterLink); });
     }},
    {"list as text", [](FileWriters& t) { return t.InFolder("list.txt"); }, true, Told::WriteFailure,
     [](FileWriters& t, const QString&) {
       ConfirmRange();
       t.Commands.ExportGrid(*t.List->Grid1);
     }},
    {"graph as text", [](FileWriters& t) { return t.InFolder("graph.csv"); }, true, Told::WriteFailure,
     [](FileWriters& t, const QString&) {
       ConfirmRange();
       t.Commands.SaveGraph(*t.Graph->PESGraph1, false);
     }},
    {"graph file", [](FileWriters& t) { return t.InFolder("graph.ghf"); }, true, Told::StreamWriteError,
     [](FileWriters& t, const QString&) {
       Guarded([&t] { t.Commands.SaveGraph(*t.Graph->PESGraph1, false); });
     }},
    // Written when there is none; a cut one would be reported damaged by every chart after it.
    {"chart template", [](FileWriters&) { return TemplateFile(); }, false, Told::StreamWriteError,
     [](FileWriters& t, const QString&) {
       Guarded([&t] { ConfigureChart(t.Records.AppSettings, *t.Graph->PESGraph1, 3, 10, 0, 0, 0, 100); });
     }},
    // The download keeps its image without a word; its sets are listed all the same, and Save
    // writes them.
    {"last download, then Save as a collection", [](FileWriters& t) { return t.Logger->TemporaryFile(); },
     true, Told::Nothing, [](FileWriters& t, const QString&) { t.RunDataLogger(); },
     [](FileWriters& t) {
       WriteBytes(t.InFolder("saved.REC"), kOld);
       t.Host.Save.Answer = t.InFolder("saved.REC");
       t.Logger->SaveRecFile();
       const Image sets = TwoSets();
       EXPECT_EQ(
           Shown(ReadBytes(t.InFolder("saved.REC"))),
           Shown(QByteArray(reinterpret_cast<const char*>(sets.data()), static_cast<int>(sets.size()))));
     }},
    {"collection save", [](FileWriters& t) { return t.InFolder("copy.REC"); }, true, Told::WriteFailure,
     [](FileWriters& t, const QString&) { t.Logger->SaveRecFile(); }},
};

class EachWriter : public FileWriters, public testing::WithParamInterface<WriterCase> {};

TEST_P(EachWriter, KeepsTheOldFileWhenAWriteFailsAndSaysWhatItsRulesSay) {
  const WriterCase& c = GetParam();
  const QString target = c.target(*this);
  const QString folder = QFileInfo(target).absolutePath();
  // A collection save needs sets listed.
  RunDataLogger();
  ASSERT_EQ(Records.DataSetTable.Count, 2);
  // No progress window stands over what the user is told.
  bool progressWhileTold = false;
  Boxes.WhileShown = [&progressWhileTold] {
    progressWhileTold = progressWhileTold || !frmProgress.isNull() || !frmPrintProgress.isNull();
  };
  const auto runOnce = [&](bool inPlace, bool limited) {
    Boxes.Messages.clear();
    Boxes.Errors.clear();
    if (c.writesOverOldFiles)
      WriteBytes(target, kOld);
    else
      QFile::remove(target);
    // The other files of the folder, which a writer must leave as they are.
    const auto others = [&] {
      QStringList files = FilesIn(folder);
      files.removeAll(QFileInfo(target).fileName());
      return files.join(QLatin1Char(' ')).toStdString();
    };
    const std::string before = others();
    {
      std::optional<FolderTakingNoNewFiles> noNewFiles;
      if (inPlace) noNewFiles.emplace(folder);
      if (inPlace && !noNewFiles->Active()) {
        ADD_FAILURE() << "cannot keep new files out of a folder here: " << noNewFiles->Reason().toStdString();
        return std::string();
      }
      std::optional<FileSizeLimit> limit;
      if (limited) limit.emplace(kLimit);
      Host.Save.Answer = target;
      c.run(*this, target);
    }
    if (c.then) c.then(*this);
    EXPECT_EQ(others(), before) << "a writer left a file of its own behind";
    return Shown(ReadBytes(target));
  };

  // As it should be, then in place: the same bytes.
  const std::string written = runOnce(false, false);
  EXPECT_GT(written.size(), kLimit);
  EXPECT_EQ(Shown(Boxes.Messages + Boxes.Errors), "");
  if (c.writesOverOldFiles) {
    EXPECT_EQ(runOnce(true, false), written) << "in place";
    EXPECT_EQ(Shown(Boxes.Messages + Boxes.Errors), "");
  }

  // The write fails beside the file and in place: the old bytes stay, the user hears the same.
  for (const bool inPlace : {false, true}) {
    if (inPlace && !c.writesOverOldFiles) continue;
    SCOPED_TRACE(inPlace ? "in place" : "beside the file");
    EXPECT_EQ(runOnce(inPlace, true), c.writesOverOldFiles ? Shown(kOld) : "");
    EXPECT_EQ(QFileInfo::exists(target), c.writesOverOldFiles);
    const QString failure = WriteFailureMessage(target, QStringLiteral("File too large"));
    EXPECT_EQ(Shown(Boxes.Messages), c.told == Told::WriteFailure ? failure.toStdString() : "");
    const std::string error = c.told == Told::StreamWriteError ? "Stream write error"
                              : c.told == Told::UnableToWrite  ? "Unable to write to " + target.toStdString()
                                                               : "";
    EXPECT_EQ(Shown(Boxes.Errors), error);
  }
  EXPECT_FALSE(progressWhileTold);
}

INSTANTIATE_TEST_SUITE_P(Writers, EachWriter, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// A file that cannot be created (a read-only file the user agreed to replace, a folder that does
// not exist or takes no new files) is named to the user with the reason, in the same words by
// every kind of save; the graph file says it in the standard error box, as its other errors. The
// progress window of an export is gone by then.
TEST_F(FileWriters, EveryKindSaysWhenItsFileCannotBeCreated) {
  RunDataLogger();
  ASSERT_EQ(Records.DataSetTable.Count, 2);
  const struct {
    const char* what;
    const char* extension;
    bool inErrorBox;
    std::function<void(FileWriters&)> save;
  } kinds[] = {
      {"list as text", ".txt", false,
       [](FileWriters& t) {
         ConfirmRange();
         t.Commands.ExportGrid(*t.List->Grid1);
       }},
      {"graph as text", ".csv", false,
       [](FileWriters& t) {
         ConfirmRange();
         t.Commands.SaveGraph(*t.Graph->PESGraph1, false);
       }},
      {"graph file", ".ghf", true, [](FileWriters& t) { t.Commands.SaveGraph(*t.Graph->PESGraph1, false); }},
      {"collection save", ".REC", false, [](FileWriters& t) { t.Logger->SaveRecFile(); }},
  };
  const QString frozenFolder = InFolder("frozen");
  ASSERT_TRUE(QDir().mkpath(frozenFolder));
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.what);
    const QString readOnly = InFolder("read-only") + QLatin1String(kind.extension);
    WriteBytes(readOnly, kOld);
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const struct {
      QString target;
      const char* reason;  // none: the system's words
      bool noNewFiles;
    } places[] = {
        {readOnly, "Access denied", false},
        {InFolder("missing/file") + QLatin1String(kind.extension), "No such file or directory", false},
        {frozenFolder + QStringLiteral("/file") + QLatin1String(kind.extension), nullptr, true},
    };
    for (const auto& place : places) {
      SCOPED_TRACE(place.target.toStdString());
      Boxes.Messages.clear();
      Boxes.Errors.clear();
      bool progressGone = false;
      Boxes.WhileShown = [&progressGone] {
        progressGone = frmProgress.isNull() && frmPrintProgress.isNull();
      };
      {
        std::optional<FolderTakingNoNewFiles> noNewFiles;
        if (place.noNewFiles) {
          noNewFiles.emplace(frozenFolder);
          if (!noNewFiles->Active()) {
            ADD_FAILURE() << "cannot keep new files out of a folder here: "
                          << noNewFiles->Reason().toStdString();
            continue;
          }
        }
        Host.Save.Answer = place.target;
        Guarded([&] { kind.save(*this); });
      }
      const QStringList& told = kind.inErrorBox ? Boxes.Errors : Boxes.Messages;
      EXPECT_EQ(Shown(kind.inErrorBox ? Boxes.Messages : Boxes.Errors), "");
      ASSERT_EQ(told.size(), 1);
      const QString prefix = QStringLiteral("Cannot create file \"%1\". ").arg(place.target);
      if (place.reason)
        EXPECT_EQ(Shown(told), Shown(QStringList{prefix + QLatin1String(place.reason)}));
      else
        EXPECT_TRUE(told[0].startsWith(prefix) && told[0].size() > prefix.size()) << Shown(told);
      EXPECT_TRUE(progressGone);
      EXPECT_EQ(QFileInfo::exists(place.target), place.target == readOnly);
    }
    EXPECT_EQ(Shown(ReadBytes(readOnly)), Shown(kOld));
    EXPECT_EQ(Shown(FilesIn(frozenFolder)), "");
  }
}

// A named pipe chosen in File > Open: no kind of file waits for a writer; each ends as it ends
// for a file it cannot open.
TEST_F(FileWriters, OpenOnANamedPipeEndsAsTheKindsReadFailure) {
  const QString path = InFolder("pipe");
  NamedPipe pipe(path, std::chrono::seconds(10));
  ASSERT_TRUE(pipe.Made());

  // A collection: nothing at all, not even the data-logger window.
  Choose(&TfrmOpenSave::btnOpenSets);
  Host.Open.Answer = path;
  Guarded([this] { Commands.Open1Click(); });
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Shown(Boxes.Messages + Boxes.Errors), "");

  // A text file: its list window, captioned with the name, without data.
  Choose(&TfrmOpenSave::btnOpenSingleSet);
  Guarded([this] { Commands.Open1Click(); });
  auto* list = qobject_cast<TfrmList*>(NewestWindow());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->windowTitle(), path);
  EXPECT_EQ(list->Grid1->RowCount(), 2);
  EXPECT_EQ(list->Grid1->Cell(1, 1), QString());
  EXPECT_EQ(Shown(Boxes.Messages + Boxes.Errors), "");

  // A graph file: the framework's file-open error; its window stays.
  Choose(&TfrmOpenSave::btnOpenGraph);
  Guarded([this] { Commands.Open1Click(); });
  auto* graph = qobject_cast<TfrmGraph*>(NewestWindow());
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->windowTitle(), path);
  EXPECT_EQ(Shown(Boxes.Errors),
            Shown({QStringLiteral("Cannot open file \"%1\". Not a regular file").arg(path)}));

  EXPECT_FALSE(pipe.Unblocked()) << "an open waited for a writer to the pipe";
}

}  // namespace
