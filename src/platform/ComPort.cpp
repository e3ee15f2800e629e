/*
 * The device-independent part of every port: it guards the device name, tells the port when the
 * receive handler changes, lists and maps port names, and raises errors through the error handler
 * before throwing.
 */
#include "ComPort.h"

#include <QSerialPortInfo>
#include <QtGlobal>

#include "Clock.h"

void TComPort::SetDeviceName(const QString& name) {
  if (Active()) RaiseError(QStringLiteral("Cannot change the device name of an open port"));
  deviceName_ = name;
}

void TComPort::SetOnRxChar(TRxCharEvent handler) {
  onRxChar_ = std::move(handler);
  RxHandlerChanged();
}

QStringList TComPort::ListPortNames() {
  if (qEnvironmentVariableIsSet("KV527_PORTS")) {
    const QString list = qEnvironmentVariable("KV527_PORTS");
    // SkipEmptyParts drops empty entries, so "ttyS0::ttyUSB0:" yields two names.
    return list.split(QLatin1Char(':'), Qt::SkipEmptyParts);
  }
  QStringList names;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) names << info.portName();
  return names;
}

QString TComPort::DevicePath(const QString& portName) {
  if (portName.startsWith(QLatin1Char('/'))) return portName;
  return QStringLiteral("/dev/") + portName;
}

void TComPort::RaiseError(const QString& message) {
  EComError error(message.toStdString());
  // With no handler, or one that leaves the action as it is, EComError is thrown.
  TComAction action = caFail;
  if (onError_) onError_(*this, error, action);
  if (action == caAbort) throw EAbort();
  throw error;
}

void TComPort::FireRxChar(int count) {
  if (onRxChar_) {
    // Keep the handler alive even if it detaches itself while it runs.
    TRxCharEvent handler = onRxChar_;
    handler(*this, count);
  }
}

bool WaitForReply(TComPort& port, int count, WallClockWait& wait) {
  // The count is checked before Over(), so bytes that already wait count as a reply even after the
  // time is up.
  while (port.PendingInputCount() < count) {
    if (wait.Over()) return false;
    port.WaitForInput(count, wait.RemainingMs());
  }
  return true;
}
