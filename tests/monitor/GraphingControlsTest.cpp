// Run, Pause and the sampling rate.
#include <gtest/gtest.h>

#include <QComboBox>

#include "MonitorFixture.h"

namespace {

class GraphingControlsTest : public MonitorTest {
 protected:
  // Both boxes get the 61 items "00" to "60", so an item's index equals the number it shows and
  // each case below selects by index.
  GraphingControlsTest() {
    for (QComboBox* box : {&cmbMinute, &cmbSecond}) {
      for (int i = 0; i <= 60; ++i) box->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    }
  }
  QComboBox cmbMinute;
  QComboBox cmbSecond;
};

TEST_F(GraphingControlsTest, RunAndPauseAlternate) {
  monitor.btnRunClick();
  EXPECT_TRUE(records.RealTimePlot.Running);
  EXPECT_FALSE(main.RunEnabled);
  EXPECT_TRUE(main.PauseEnabled);
  EXPECT_EQ(graph.Restores, 0);

  monitor.btnPauseClick();  // and the real-time graph back from minimised
  EXPECT_FALSE(records.RealTimePlot.Running);
  EXPECT_TRUE(main.RunEnabled);
  EXPECT_FALSE(main.PauseEnabled);
  EXPECT_EQ(graph.Restores, 1);
}

TEST_F(GraphingControlsTest, SamplingRateFromMinutesAndSeconds) {
  struct Case {
    int minute, second;
    int rate, secondAfter;
  };
  // The rate in seconds is minutes times 60 plus seconds: 1:30 gives 90, and 60:60 gives 3660.
  // secondAfter is where the second box ends up, and it differs from the chosen second only for
  // 0:0.
  const Case cases[] = {
      {0, 0, 1, 1},  // "00" and "00" select "01": never a rate of 0
      {60, 60, 3660, 60}, {1, 30, 90, 30}, {0, 5, 5, 5}, {2, 0, 120, 0},
  };
  for (const Case& c : cases) {
    cmbMinute.setCurrentIndex(c.minute);
    cmbSecond.setCurrentIndex(c.second);
    monitor.cmbMinuteChange(cmbMinute, cmbSecond);
    EXPECT_EQ(records.AppSettings.SamplingRate, c.rate) << c.minute << ":" << c.second;
    EXPECT_EQ(cmbSecond.currentIndex(), c.secondAfter) << c.minute << ":" << c.second;
  }
  // Nothing selected at all still gives a usable rate.
  QComboBox emptyMinute, emptySecond;
  // Two unfilled boxes have no current item, yet the expected rate is still 1.
  monitor.cmbMinuteChange(emptyMinute, emptySecond);
  EXPECT_EQ(records.AppSettings.SamplingRate, 1);
}

}  // namespace
