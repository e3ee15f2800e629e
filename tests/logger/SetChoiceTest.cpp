// Choosing a data set in the set list of the data-logger window, by mouse and by keyboard, and
// the list left inert once a download has failed.
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "LocaleTesting.h"
#include "LoggerFixture.h"

namespace {

const QString kThreeSets = QStringLiteral(KV527_TEST_DATA "/memory/three-sets.REC");
const QString kStale = QStringLiteral("stale");

class SetChoice : public LoggerTest {
 protected:
  void ClickRow(int row) {
    TStringGrid& grid = *Window()->Grid2;
    QTableView* view = grid.View();
    const QModelIndex cell = view->model()->index(row - grid.FixedRows(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  }
  void Key(Qt::Key key) { QTest::keyClick(Window()->Grid2->View(), key); }

  // The set the record table shows, found by its record count (a set without records keeps one
  // empty row); -1 when the table was not filled again since it was marked.
  int SetShown() const {
    const TStringGrid& records = *Window()->Grid1;
    if (records.Cell(3, 1) == kStale) return -1;
    const std::vector<int>& counts = Records.DataSetTable.RecordCount;
    for (size_t n = 0; n < counts.size(); ++n)
      if (std::max(counts[n], 1) + 1 == records.RowCount()) return static_cast<int>(n);
    return -2;
  }

  ScopedLocale locale_{"en_GB"};
};

// A set chosen in row r shows set r − 1, whether the row was clicked or reached with the arrow
// keys; a click on the row already chosen shows it again. Once a download has failed the table
// holds no data and the list, which still shows the old sets, does nothing.
TEST_F(SetChoice, ARowShowsTheSetBeforeItUntilADownloadFails) {
  Host.Open.Answer = kThreeSets;
  Guarded([this] { Logger->OpenRecFile(); });
  ASSERT_NE(Window(), nullptr);
  Window()->window()->show();
  ASSERT_EQ(Window()->Grid2->RowCount(), 4);
  const std::vector<int>& counts = Records.DataSetTable.RecordCount;
  ASSERT_EQ(counts.size(), 3u);
  ASSERT_EQ(counts, (std::vector<int>{8, 3, 0}));
  ASSERT_EQ(SetShown(), 0);

  const struct {
    const char* what;
    std::function<void()> act;
    int row;  // the set list's row afterwards, and the set shown is the one before it
  } steps[] = {
      {"click on row 3", [this] { ClickRow(3); }, 3},  // set 2, which has no records
      {"Up", [this] { Key(Qt::Key_Up); }, 2},
      {"click on row 2 again", [this] { ClickRow(2); }, 2},  // the current row: a click all the same
      {"click on row 1", [this] { ClickRow(1); }, 1},
      {"Down", [this] { Key(Qt::Key_Down); }, 2},
  };
  for (const auto& s : steps) {
    Window()->Grid1->SetCell(3, 1, kStale);
    s.act();
    EXPECT_EQ(Window()->Grid2->Row(), s.row) << s.what;
    EXPECT_EQ(SetShown(), s.row - 1) << s.what;
  }

  // Three bad blocks end the download: nothing is decoded, the window keeps its list, and the
  // failure is told.
  FakeLoggingMeter memory(Meter, BuildImage({SetSpec{}}));
  memory.BadOnce = {{0, 3}};
  RunDataLogger();
  ASSERT_FALSE(Records.DataSetTable.HasData);
  ASSERT_NE(Window(), nullptr);
  ASSERT_EQ(Window()->Grid2->RowCount(), 4);
  Window()->Grid1->SetCell(3, 1, kStale);
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(SetShown(), -1) << s.what;
  }
  ASSERT_EQ(Boxes.Messages.size(), 1);
  EXPECT_TRUE(Boxes.Messages[0].startsWith(QStringLiteral("There was error when reading data from meter")));
  EXPECT_TRUE(Boxes.Errors.isEmpty());
}

}  // namespace
