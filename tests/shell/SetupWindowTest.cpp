// The meter set-up window in the main window: the hidden Setup item, the window's controls, and
// nothing else touching the port or the window while one of its commands runs.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "MainWindowOnFakePorts.h"
#include "StringGrid.h"
#include "UPanel.h"
#include "USetup.h"

namespace {

class SetupWindow : public MainWindowOnFakePorts {
 protected:
  // The meter on "A", found at start-up; the set-up window's port is a fake on the same devices.
  TfrmSetup& Open() {
    meter.OnCommand('K').Reply(20, Text("527\r"));
    Bytes version(11, 0x30);
    version[10] = 200;
    meter.OnCommand('V').Reply(30, version);
    Start("A", true);
    main->NewSetupPort = [this] { return std::make_unique<FakeComPort>(clock, devices); };
    main->Setup1->trigger();
    EXPECT_TRUE(frmSetup);
    return *frmSetup;
  }

  // The names of the frames written since write number `from` ("c", "erase", ...).
  std::vector<std::string> WrittenSince(size_t from) const {
    std::vector<std::string> names;
    for (size_t i = from; i < meter.Writes().size(); ++i) {
      const Bytes& w = meter.Writes()[i];
      std::string name;
      for (size_t k = 1; k < 9 && w[k] != 0; ++k) name += static_cast<char>(w[k]);
      names.push_back(name);
    }
    return names;
  }

  TfrmPanel* Panel() const { return records.OpenWindows.Panel; }

  FakeDevice& meter = devices.Add("A");
};

TEST_F(SetupWindow, HiddenItemMakesTheWindowWithEveryControlInPlaceOrBringsItBack) {
  TfrmSetup& w = Open();
  EXPECT_FALSE(main->Setup1->isVisible());
  EXPECT_EQ(w.windowTitle(), "Data Logger Setup");
  EXPECT_EQ(w.widget()->size(), QSize(851, 443));

  const struct {
    QWidget* control;
    const char* text;
    QRect place;
  } controls[] = {
      {w.Button1, "Adjust Meter Time To Computer Time", {8, 14, 265, 25}},
      {w.Button3, "Erase Meter Memory", {8, 144, 265, 25}},
      {w.GroupBox1, "Meter Recording Interval ", {8, 48, 265, 81}},
      {w.edtInt1, "00", {13, 21, 25, 21}},
      {w.edtInt2, "02", {45, 21, 25, 21}},
      {w.Button2, "Adjust Meter Recording Interval To This Amount", {5, 47, 252, 25}},
      {w.GroupBox2, "Meter DataLogger Information", {280, 8, 290, 185}},
      {w.lblInt, "", {136, 63, 149, 16}},
      {w.lblMemoryAvailable, "", {136, 110, 144, 16}},
      {w.lblDataSets, "", {151, 89, 129, 16}},
      {w.lblVer, "", {141, 24, 132, 16}},
      {w.lblMemTest, "", {114, 129, 161, 16}},
      {w.Button4, "Read  ", {16, 152, 177, 25}},
      {w.Grid1, "", {16, 200, 529, 145}},
      {w.Button5, "全部執行", {576, 8, 145, 177}},
  };
  for (const auto& c : controls) {
    QString text;
    if (auto* b = qobject_cast<QPushButton*>(c.control)) text = b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c.control)) text = g->title();
    if (auto* l = qobject_cast<QLabel*>(c.control)) text = l->text();
    if (auto* e = qobject_cast<QLineEdit*>(c.control)) text = e->text();
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.control->objectName().toStdString();
    EXPECT_EQ(c.control->geometry(), c.place) << c.control->objectName().toStdString();
  }
  for (QLabel* value :
       {w.lblMeterTime, w.lblInt, w.lblMemoryAvailable, w.lblDataSets, w.lblVer, w.lblMemTest})
    EXPECT_EQ(value->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(w.lblMeterTime->pos(), QPoint(96, 44));
  EXPECT_EQ(w.Label2->text(), "mm:ss(00:01~59:59)");
  EXPECT_EQ(w.Label2->pos(), QPoint(77, 21));
  EXPECT_GE(w.Label2->width(), 118);
  EXPECT_EQ(w.Label1->text(), "Meter Time:");
  EXPECT_EQ(w.Label6->text(), "FirmWare Version:");

  // Two digits at most, digits only.
  w.edtInt1->selectAll();
  w.edtInt1->insert(QStringLiteral("7x59"));
  EXPECT_EQ(w.edtInt1->text(), "75");

  EXPECT_EQ(w.Grid1->ColCount(), 14);
  EXPECT_EQ(w.Grid1->RowCount(), 5);
  EXPECT_EQ(w.Grid1->FixedRows(), 1);
  EXPECT_EQ(w.Grid1->FixedCols(), 1);
  EXPECT_EQ(w.Grid1->ColWidths(11), 32);
  EXPECT_EQ(w.Grid1->ColWidths(12), 96);
  EXPECT_FALSE(w.Comm2.Active());
  EXPECT_EQ(w.Comm2.DeviceName(), "COM1");

  // A second Setup brings the same window back from minimised.
  w.showMinimized();
  main->Setup1->trigger();
  EXPECT_EQ(frmSetup, &w);
  EXPECT_FALSE(w.isMinimized());

  // Closed, it is gone; the next Setup makes a fresh one.
  w.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frmSetup);
  main->Setup1->trigger();
  ASSERT_TRUE(frmSetup);
  EXPECT_EQ(frmSetup->Grid1->ColWidths(12), 96);
}

TEST_F(SetupWindow, WhileACommandRunsNothingElseUsesThePortOrTheWindow) {
  TfrmSetup& w = Open();
  Panel()->close();  // re-opening it would ask the meter for its version
  ASSERT_FALSE(Panel());
  const size_t before = meter.Writes().size();

  bool checked = false;
  clock.After(1000, [&] {
    checked = true;
    // The window's own commands and its close.
    for (QPushButton* b : {w.Button1, w.Button2, w.Button3, w.Button4, w.Button5})
      EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    w.Button4Click();
    w.Button5Click();
    EXPECT_FALSE(w.close());
    // The main window's commands that could use the port or end the program.
    for (QAction* a : {main->DataLogger1, main->Open1, main->ControlPanel1, main->Exit1, main->Setup1})
      EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(main->btnDataLogger->isEnabled());
    EXPECT_FALSE(main->ComboBoxDeviceName->isEnabled());
    main->ControlPanel1Click();
    EXPECT_FALSE(Panel());
    main->ComboBoxDeviceNameChange();
    main->Exit1Click();
    EXPECT_FALSE(main->Terminated());
    EXPECT_FALSE(main->close());
    EXPECT_FALSE(main->Comm2.Active());
  });
  w.Button3->click();  // erase: a 5 s take-over, then the command

  EXPECT_TRUE(checked);
  EXPECT_EQ(WrittenSince(before), (std::vector<std::string>{"c", "erase", "boot", "a"}));
  EXPECT_EQ(boxes.Messages, QStringList{"Memory erased successfully"});
  EXPECT_TRUE(boxes.Errors.isEmpty());
  // Everything back.
  EXPECT_TRUE(main->Comm2.Active());
  EXPECT_TRUE(main->ThTimer1->isActive());
  for (QPushButton* b : {w.Button1, w.Button2, w.Button3, w.Button4, w.Button5}) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(w.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(main->DataLogger1->isEnabled());
  EXPECT_TRUE(main->ComboBoxDeviceName->isEnabled());
  EXPECT_FALSE(records.MeterLink.PortTakenOver);
}

TEST_F(SetupWindow, APanelKeyDuringACommandIsDropped) {
  TfrmSetup& w = Open();
  ASSERT_TRUE(Panel());
  const size_t before = meter.Writes().size();
  bool sent = true;
  clock.After(1000, [&] { sent = Panel()->SendKey('H'); });
  w.Button3->click();
  EXPECT_FALSE(sent);
  EXPECT_EQ(WrittenSince(before), (std::vector<std::string>{"c", "erase", "boot", "a"}));
}

TEST_F(SetupWindow, ATerminationSignalEndsTheCommandGivesTheLinkBackThenCloses) {
  TfrmSetup& w = Open();
  const size_t before = meter.Writes().size();
  clock.After(1000, [&] { main->CloseOnSignal(); });
  w.Button4->click();  // read: ends at its next step, after the take-over's pause
  EXPECT_FALSE(main->Terminated());
  EXPECT_EQ(WrittenSince(before), std::vector<std::string>{"a"});
  EXPECT_TRUE(boxes.Messages.isEmpty());
  QCoreApplication::processEvents();  // the close waits for the message loop
  EXPECT_TRUE(main->Terminated());
}

}  // namespace
