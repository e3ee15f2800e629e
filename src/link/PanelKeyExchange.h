#pragma once
// A key of the panel window on the wire: the key frame goes to the meter with the port taken from
// the link, the meter's answer is awaited and thrown away. The panel window only asks for it.
#include "PortTakeOver.h"
#include "SharedRecords.h"

enum class PanelKeyResult {
  Sent,          // the frame went out (also when the meter did not answer)
  NoConnection,  // the link is down: nothing sent; the panel tells the user
  PortBusy,      // the port could not be had (a stuck watchdog flag, another exchange): nothing sent
};

// Sends the key frame of `letter`. HOLD ('H') inverts `reading`'s Hold at once, before the meter
// reports its new state. A port error ends it with the port given back; the error goes on to the
// caller's handler guard.
PanelKeyResult SendPanelKey(const MainPort& main, TLiveReading& reading, char letter);
