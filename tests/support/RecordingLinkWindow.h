#pragma once
// The main window's sides that the link and the live windows call (LinkWindow with its receive
// binding, LinkTimer), as a stand-in that records them: what each was last set to, and `Events`,
// the order of the calls. A test derives from it to bind the receive handler or run the timer.
// Needs the link library (the interfaces).
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "LinkInterfaces.h"

class RecordingLinkWindow : public LinkWindow, public LinkTimer {
 public:
  // LinkWindow
  void SetStatusText(int panel, const QString& text) override {
    Status[panel] = text;
    Log("status" + std::to_string(panel) + " " + text.toStdString());
  }
  void SetRunEnabled(bool enabled) override {
    RunEnabled = enabled;
    Log(enabled ? "run on" : "run off");
  }
  void SetPauseEnabled(bool enabled) override {
    PauseEnabled = enabled;
    Log(enabled ? "pause on" : "pause off");
  }
  int PortCount() const override { return Ports.size(); }
  QString PortText(int index) const override { return Ports.value(index); }
  QString CurrentPortText() const override { return Ports.value(Current); }
  int CurrentPortIndex() const override { return Current; }
  void SelectPort(int index) override { Current = index >= 0 && index < Ports.size() ? index : -1; }
  void RemovePort(int index) override {
    Ports.removeAt(index);
    Removed.push_back(index);
    if (Current >= Ports.size()) Current = Ports.size() - 1;
  }
  void CloseSplash() override {
    if (SplashOpen) ++SplashCloses;
    SplashOpen = false;
  }
  void SetHourglassCursor(bool on) override {
    Hourglass = on;
    Log(on ? "hourglass" : "cursor");
  }
  void AttachReceiveHandler() override {
    RxAttached = true;
    Log("attach");
  }
  void DetachReceiveHandler() override {
    RxAttached = false;
    Log("detach");
  }

  // LinkTimer; only a change counts as an event.
  void SetTimerEnabled(bool enabled) override {
    if (enabled == TimerEnabled) return;
    TimerEnabled = enabled;
    Log(enabled ? "timer on" : "timer off");
  }
  int TimerInterval() const override { return Interval; }
  void SetTimerInterval(int ms) override { Interval = ms; }

  void Log(const std::string& event) { Events.push_back(event); }

  std::vector<std::string> Events;
  QString Status[2];
  bool RunEnabled = false;
  bool PauseEnabled = false;
  QStringList Ports;
  int Current = 0;
  std::vector<int> Removed;
  bool SplashOpen = true;
  int SplashCloses = 0;
  bool Hourglass = false;
  bool RxAttached = false;
  bool TimerEnabled = false;
  int Interval = 700;
};
