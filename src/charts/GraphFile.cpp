#include "GraphFile.h"

#include <QFile>
#include <cstring>
#include <memory>

#include "AtomicFileWriter.h"
#include "ChartApi.h"
#include "PESGraph.h"
#include "SystemServices.h"

namespace cs = kv527::chartstate;

namespace {
struct BlockDeleter {
  void operator()(cs::MemoryBlock* block) const { cs::globalFree(block); }
};
using OwnedBlock = std::unique_ptr<cs::MemoryBlock, BlockDeleter>;

[[noreturn]] void ReadError() { throw EFileStreamError("Stream read error"); }
}  // namespace

void StoreGraphFile(PESGraph& chart, const QString& fileName) {
  cs::BlockHandle handle = nullptr;
  uint32_t length = 0;
  // The result does not matter: without a block the container says 0 bytes.
  cs::PEstore(chart.GethObject(), &handle, &length);
  OwnedBlock block(handle);
  if (!block) length = 0;

  AtomicFileWriter file(fileName);
  QString failure;
  if (!OpenForWriting(file, &failure)) throw EFileStreamError(failure.toStdString());
  const char header[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                          static_cast<char>((length >> 16) & 0xFF), static_cast<char>((length >> 24) & 0xFF)};
  bool written = file.Write(header, 4);
  if (written && length > 0) {
    const uint8_t* bytes = cs::globalLock(block.get());
    written = file.Write(reinterpret_cast<const char*>(bytes), length);
    cs::globalUnlock(block.get());
  }
  if (!written || !file.Commit()) throw EFileStreamError("Stream write error");
}

bool LoadGraphFile(PESGraph& chart, const QString& fileName) {
  QFile file(fileName);
  QString reason;
  if (!OpenFileForReading(file, &reason))
    throw EFileStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason).toStdString());
  unsigned char header[4];
  if (file.read(reinterpret_cast<char*>(header), 4) != 4) ReadError();
  const uint32_t length = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                          (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
  // A length beyond what the file holds is the read error it would end in, found before the memory
  // for it is asked for.
  if (static_cast<qint64>(length) > file.size() - 4) ReadError();
  OwnedBlock block(cs::globalAlloc(length));
  if (!block) throw std::bad_alloc();
  uint8_t* bytes = cs::globalLock(block.get());
  const qint64 got = length > 0 ? file.read(reinterpret_cast<char*>(bytes), length) : 0;
  cs::globalUnlock(block.get());
  if (got != static_cast<qint64>(length)) ReadError();
  file.close();
  cs::BlockHandle handle = block.get();
  // What the chart could not read stays as far as it got.
  return cs::PEload(chart.GethObject(), &handle) != 0;
}
