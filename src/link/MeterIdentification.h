#pragma once
// Telling the meter from other devices by its answer to 'K', and reading its protocol version.
// Used by the port search, the watchdog, the receive handler's re-handshake, and the panel's
// View > Control Panel.
#include <QByteArray>

#include "ComPort.h"
#include "PortTakeOver.h"
#include "SharedRecords.h"

// Takes what is waiting at `port`, at most `limit` bytes, without waiting for more.
QByteArray ReadWaiting(TComPort& port, int limit);

// Judges a reply to 'K' (its first three characters, the model number) and, when the meter counts
// as identified, asks it for its protocol version on the main port and waits up to 3 s for it,
// processing no window messages. A model other than 527 falls back to the configured model.
bool IdentifyMeter(const MainPort& main, const TAppSettings& settings, const QByteArray& reply);
