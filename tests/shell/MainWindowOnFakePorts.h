#pragma once
// The main window over fake ports and virtual time, in a private home, with its message boxes
// recorded: the fixture of the tests that drive the whole window.
#include <gtest/gtest.h>

#include <memory>

#include "FakeComPort.h"
#include "RecordedBoxes.h"
#include "ScopedEnv.h"
#include "SharedRecords.h"
#include "TestApp.h"
#include "TestHome.h"
#include "UMain.h"
#include "VirtualClock.h"

class MainWindowOnFakePorts : public ::testing::Test {
 protected:
  ~MainWindowOnFakePorts() override { main.reset(); }

  // The window with `ports` listed, shown: its first show searches them. The watchdog's timer is a
  // real one; the tests run its handler on virtual time themselves. With `autoDispatch` the port's
  // receive events run whenever messages are processed.
  TfrmMain& Start(const char* ports, bool autoDispatch) {
    ScopedEnv listed("KV527_PORTS", ports);
    auto port = std::make_unique<FakeComPort>(clock, devices);
    port->SetAutoDispatch(autoDispatch);
    main = std::make_unique<TfrmMain>(records, clock, std::move(port));
    main->TerminateApplication = [] {};
    main->show();
    main->ThTimer1->stop();
    return *main;
  }

  // The application comes first: the shared records hold pictures.
  struct AppFirst {
    AppFirst() { TestApp(); }
  } app_;
  TestHome home_;
  RecordedBoxes boxes;
  VirtualClock clock;
  FakeDevices devices{clock};
  TSharedRecords records;
  std::unique_ptr<TfrmMain> main;
};
