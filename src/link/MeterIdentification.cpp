#include "MeterIdentification.h"

#include <QString>
#include <algorithm>

#include "MeterFrames.h"

namespace {
constexpr int kVersionReplyArea = 1024;
constexpr int kVersionReplyLength = 11;
constexpr int kVersionByte = 10;
// The version reply's limit of 3 s as a fraction of a day, kept in single precision as it always was.
constexpr float kVersionWaitDays = 3.0f / 86400.0f;
}  // namespace

QByteArray ReadWaiting(TComPort& port, int limit) {
  const int waiting = std::min(port.PendingInputCount(), limit);
  if (waiting <= 0) return {};
  QByteArray bytes(waiting, '\0');
  const int got = port.Read(reinterpret_cast<uint8_t*>(bytes.data()), waiting);
  bytes.truncate(std::clamp(got, 0, waiting));
  return bytes;
}

bool IdentifyMeter(const MainPort& main, const TAppSettings& settings, const QByteArray& reply) {
  TMeterLink& link = main.Link;
  bool isNumber = false;
  const int model = QString::fromLatin1(reply.left(3)).toInt(&isNumber, 10);
  if (isNumber) link.Model = model;
  if (link.Model != 527) link.Model = settings.Model;
  const bool identified = link.Model == 527;
  if (!identified) {
    link.Model = 527;
    return false;
  }
  link.ChannelCount = 3;

  main.Port.PurgeInput();
  WriteCommand(main.Port, 'V');
  // No window message may run meanwhile: no handler of the program may run in the middle.
  WallClockWait wait(main.Time, kVersionWaitDays);
  WaitForReply(main.Port, kVersionReplyLength, wait);
  const QByteArray version = ReadWaiting(main.Port, kVersionReplyArea);
  if (version.size() >= kVersionReplyLength)
    link.ProtocolVersion = static_cast<uint8_t>(version[kVersionByte]);
  return true;
}
