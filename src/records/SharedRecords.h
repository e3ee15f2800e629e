#pragma once
// The program's shared records: plain structs with the program's field names, created once by the
// main window's module and handed by reference to whoever needs them (tests make fresh ones).
#include <QPixmap>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "DateTime.h"

class TfrmDataLogger;
class TfrmGraph;
class TfrmList;
class TfrmPanel;
class TfrmAbout;
class TfrmScope;

// The link state that every exchange on the port shares.
struct TMeterLink {
  bool Connected = false;
  int PortIndex = 0;
  int Model = 527;
  uint8_t ProtocolVersion = 200;
  int ChannelCount = 3;
  bool FrameReceived = false;
  bool RxBusy = false;
  bool TimerBusy = false;
  int MissedTicks = 0;
  bool PanelKeyPressed = false;
  bool PortTakenOver = false;  // an exchange has the port to itself (PortTakeOver)
  bool FirstTick = true;
  TDateTime LastTick = 0;
  std::vector<uint8_t> RxBuffer;
};

struct TLiveChannel {
  double Value = 0;
  bool Overload = false;
  bool OutOfRange = false;
  bool Negative = false;
};

struct TMeterStatus {
  int MaxMinMode = 0;
  bool Hold = false;
  bool Celsius = false;
  bool RecOn = false;
  bool DewMode = false;
  bool AutoOff = true;
  bool LowBattery = false;
  bool RecFlashing = false;
  bool MaxMinBlink = false;
  bool RecBlink = false;
};

struct TLiveReading {
  TLiveChannel RH;
  TLiveChannel Temperature;
  TLiveChannel DewPoint;
  TMeterStatus Status;
  std::array<uint8_t, 10> PrevFrame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

struct TRealTimePlot {
  bool Running = false;
  int SampleTicks = 0;
  int PointCount = 0;
  double XSpan = 0;
};

struct TDataSetTable {
  int Count = 0;
  std::vector<TDateTime> StartTime;
  std::vector<int> Interval;
  std::vector<int> RecordCount;
  std::vector<char> Unit;
  std::vector<int> StartOffset;
  std::vector<int> EndOffset;
  std::vector<uint8_t> ImageCopy;
  std::vector<uint8_t> MemoryImage;
  bool HasData = false;
};

struct TAppSettings {
  int Model = 527;
  bool AutoSearch = true;
  int SamplingRate = 2;
  int MaxScale = 50;
  int MinScale = -10;
  QString MainUnit = QStringLiteral("C");
  int ShowHint = 1;
  QString MainTitle;
  QString SubTitle;
  QString DataFolder;
  QString LocaleDateSeparator;
  int LocaleDateOrder = 1;
};

// One pointer per single-instance window, null while that window is not open. Each window clears
// its own entry when it closes.
struct TOpenWindows {
  TfrmDataLogger* DataLogger = nullptr;
  TfrmGraph* RealTimeGraph = nullptr;
  TfrmList* RealTimeList = nullptr;
  TfrmPanel* Panel = nullptr;
  TfrmAbout* About = nullptr;
  TfrmScope* DownloadProgress = nullptr;
};

// The panel's display digits: index 0 to 9 the digit, 10 the minus sign, 11 blank.
struct TLcdImages {
  std::array<QPixmap, 12> MainDigits;  // 24 x 45
  std::array<QPixmap, 12> SubDigits;   // 15 x 25
};

// Every shared record in one place: the program makes one of these before its main window and
// hands it over by reference; tests make a fresh one each.
struct TSharedRecords {
  TMeterLink MeterLink;
  TLiveReading LiveReading;
  TRealTimePlot RealTimePlot;
  TDataSetTable DataSetTable;
  TAppSettings AppSettings;
  TOpenWindows OpenWindows;
  TLcdImages LcdImages;
};
