#include "VersionBlock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "SystemServices.h"

namespace {

struct Entry {
  const char* name;
  const char* value;
};

constexpr Entry kEntries[] = {
    {"FileVersion", "4.7.0.0"},
    {"ProductVersion", "1.0.0.0"},
};

constexpr std::size_t kMarkerSize = 16;
constexpr std::size_t kHeaderSize = kMarkerSize + 4;
constexpr std::size_t kEndSize = 4;
constexpr std::uint8_t kLayout = 1;

constexpr std::size_t Length(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

constexpr std::size_t EntriesSize() {
  std::size_t n = 0;
  for (const Entry& e : kEntries) n += 2 + Length(e.name) + Length(e.value);
  return n;
}

constexpr std::size_t kBlockSize = kHeaderSize + EntriesSize() + kEndSize;
static_assert(EntriesSize() <= 0xFFFF, "entries must fit the 16-bit size");

using Block = std::array<char, kBlockSize>;

constexpr Block BuildBlock() {
  Block b{};
  // Marker and end mark are spelled out byte by byte so that no second copy of them lands in the
  // program file as a string constant.
  const char marker[kMarkerSize] = {'\x1B', 'K', 'V', '5', '2', '7', '-',    'V',
                                    'E',    'R', 'S', 'I', 'O', 'N', '\x1B', '\x01'};
  const char end[kEndSize] = {'\x1B', 'E', 'N', 'D'};
  std::size_t at = 0;
  for (char c : marker) b[at++] = c;
  b[at++] = static_cast<char>(kLayout);
  b[at++] = static_cast<char>(std::size(kEntries));
  b[at++] = static_cast<char>(EntriesSize() & 0xFF);
  b[at++] = static_cast<char>(EntriesSize() >> 8);
  for (const Entry& e : kEntries) {
    for (const char* text : {e.name, e.value}) {
      b[at++] = static_cast<char>(Length(text));
      for (std::size_t i = 0; text[i] != '\0'; ++i) b[at++] = text[i];
    }
  }
  for (char c : end) b[at++] = c;
  return b;
}

// Kept in the program file even though nothing but the reader below looks at it.
[[gnu::used]] const Block kVersionBlock = BuildBlock();

std::string_view Marker() { return {kVersionBlock.data(), kMarkerSize}; }
std::string_view EndMark() { return {kVersionBlock.data() + kBlockSize - kEndSize, kEndSize}; }

// Reads the block that starts at `offset`; false when it is cut short or does not hang together.
bool ReadBlockAt(QFile& file, qint64 offset, ProgramVersionInfo& info) {
  const qint64 resume = file.pos();
  auto readAt = [&](qint64 at, qint64 size) {
    QByteArray bytes;
    if (file.seek(at)) bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
  };
  const QByteArray header = readAt(offset, kHeaderSize);
  bool ok = !header.isEmpty();
  std::uint8_t count = 0;
  std::size_t size = 0;
  if (ok) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(header.constData());
    ok = h[kMarkerSize] == kLayout;
    count = h[kMarkerSize + 1];
    size = h[kMarkerSize + 2] | (h[kMarkerSize + 3] << 8);
  }
  const QByteArray body =
      ok ? readAt(offset + kHeaderSize, static_cast<qint64>(size + kEndSize)) : QByteArray();
  ok = ok && !body.isEmpty() && std::string_view(body.constData() + size, kEndSize) == EndMark();

  ProgramVersionInfo read;
  std::size_t at = 0;
  auto text = [&](QByteArray& out) {
    if (at >= size) return false;
    const std::size_t length = static_cast<std::uint8_t>(body[static_cast<int>(at)]);
    if (length > size - at - 1) return false;
    out = body.mid(static_cast<int>(at + 1), static_cast<int>(length));
    at += 1 + length;
    return true;
  };
  for (int i = 0; ok && i < count; ++i) {
    QByteArray name, value;
    ok = text(name) && text(value) && !name.isEmpty();
    if (ok) read.Entries.emplace_back(QString::fromLatin1(name), QString::fromUtf8(value));
  }
  ok = ok && at == size;  // the entries fill the stated size exactly

  file.seek(resume);
  if (ok) info = std::move(read);
  return ok;
}

}  // namespace

QString ProgramVersionInfo::Value(const QString& name) const {
  for (const auto& [key, value] : Entries)
    if (key == name) return value;
  return {};
}

ProgramVersionInfo ReadVersionInfo(const QString& programFile) {
  // Only regular files: opening a pipe or a device could wait forever.
  if (!QFileInfo(programFile).isFile()) return {};
  QFile file(programFile);
  // Read straight into one buffer a piece at a time: the block lies a megabyte and more into the
  // program file, and fresh memory for each piece read would cost the start-up more than the reading.
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};

  // Each piece keeps the end of the one before, so a marker across the seam is still found.
  constexpr std::size_t kPiece = 64 * 1024;
  const std::string_view marker = Marker();
  std::vector<char> window(kMarkerSize - 1 + kPiece);
  std::size_t carried = 0;
  qint64 windowStart = 0;
  for (;;) {
    const qint64 read = file.read(window.data() + carried, static_cast<qint64>(kPiece));
    if (read <= 0) break;
    const std::string_view text(window.data(), carried + static_cast<std::size_t>(read));
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
      ProgramVersionInfo info;
      if (ReadBlockAt(file, windowStart + static_cast<qint64>(at), info)) return info;
    }
    carried = std::min(text.size(), kMarkerSize - 1);
    std::memmove(window.data(), text.data() + text.size() - carried, carried);
    windowStart += static_cast<qint64>(text.size() - carried);
  }
  return {};
}

ProgramVersionInfo ReadProgramVersionInfo() { return ReadVersionInfo(ProgramFilePath()); }

QByteArray EmbeddedVersionBlock() { return QByteArray(kVersionBlock.data(), static_cast<int>(kBlockSize)); }
