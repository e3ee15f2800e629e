#include "GridRows.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// A row record: the number of cells it keeps, then each cell as its header and its bytes. A
// cell's header is its length in characters, doubled, plus one when the characters are kept as
// UTF-16 (two bytes each) rather than one byte each. Numbers are written seven bits a byte, low
// bits first, the high bit set on every byte but the last: the short texts of a grid spend one
// byte on their length.
namespace {
constexpr uint64_t kNone = ~uint64_t{0};
// A record's place: its block's number above these bits, its offset in the block below.
constexpr int kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
// Blocks grow from small (most grids hold a few rows) to this, so a large grid takes a few dozen.
constexpr size_t kFirstBlock = 16 * 1024;
constexpr size_t kLargestBlock = 4 * 1024 * 1024;
// Dead records below this much are left where they are.
constexpr size_t kCompactFrom = 64 * 1024;

// The most bytes a number takes: 64 bits, seven a byte.
constexpr size_t kMaxNumberSize = 10;

char* PutNumber(char* out, uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

size_t NumberSize(uint64_t value) {
  size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

const char* GetNumber(const char* in, uint64_t& value) {
  value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(*in++);
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return in;
  }
}

// Letting go of this much at once gives memory back to the system.
constexpr size_t kLargeRelease = 8 * 1024 * 1024;

// glibc keeps freed heap for reuse, most of it for good once its large blocks came from the heap
// rather than their own mappings: a closed list of a million rows would leave the program holding
// what it took. Trimmed at the next turn of the event loop, when the rest of a closed window (its
// view and headers) has gone too.
void GiveBackFreedHeap() {
#ifdef __GLIBC__
  static bool pending = false;
  if (pending) return;
  if (!QCoreApplication::instance()) {
    malloc_trim(0);
    return;
  }
  pending = true;
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    pending = false;
    malloc_trim(0);
  });
#endif
}

size_t CellBytes(uint64_t header) { return static_cast<size_t>(header >> 1) << (header & 1); }

// Past the cell that starts at `cell`.
const char* SkipCell(const char* cell) {
  uint64_t header;
  const char* text = GetNumber(cell, header);
  return text + CellBytes(header);
}
}  // namespace

// ---- GridRowText --------------------------------------------------------------------------------

void GridRowText::Clear() {
  size_ = 0;
  cells_ = 0;
  keptSize_ = 0;
  keptCells_ = 0;
}

void GridRowText::Grow(size_t n) { bytes_.resize(std::max(2 * bytes_.size(), size_ + n + 64)); }

void GridRowText::Add(QStringView text) {
  const auto length = static_cast<size_t>(text.size());
  const char16_t* units = text.utf16();
  // Nearly every cell is narrow: its characters are written as bytes straight away, and only a
  // cell that turns out wide is written again, as UTF-16, over them.
  const uint64_t header = static_cast<uint64_t>(length) << 1;
  char* cell = Room(kMaxNumberSize + length);
  char* p = PutNumber(cell, header);
  char16_t all = 0;
  for (size_t i = 0; i < length; ++i) {
    all |= units[i];
    p[i] = static_cast<char>(units[i]);
  }
  size_t bytes = length;
  if (all >= 0x100) {
    bytes = 2 * length;
    cell = Room(kMaxNumberSize + bytes);
    p = PutNumber(cell, header | 1);
    std::memcpy(p, units, bytes);
  }
  size_ += static_cast<size_t>(p - cell) + bytes;
  CellAdded(length == 0);
}

void GridRowText::AddLatin1(const char* bytes, size_t length) {
  char* const cell = Room(kMaxNumberSize + length);
  char* const p = PutNumber(cell, static_cast<uint64_t>(length) << 1);
  if (length > 0) std::memcpy(p, bytes, length);
  size_ += static_cast<size_t>(p - cell) + length;
  CellAdded(length == 0);
}

void GridRowText::AddStored(const char* cell, size_t size, bool empty) {
  if (size > 0) std::memcpy(Room(size), cell, size);
  size_ += size;
  CellAdded(empty);
}

// ---- GridRows -----------------------------------------------------------------------------------

GridRows::GridRows() : nextBlockSize_(kFirstBlock), tail_(kNone) {}

GridRows::GridRows(GridRows&& other) noexcept : GridRows() { *this = std::move(other); }

GridRows& GridRows::operator=(GridRows&& other) noexcept {
  if (this == &other) return *this;
  index_ = std::move(other.index_);
  blocks_ = std::move(other.blocks_);
  nextBlockSize_ = other.nextBlockSize_;
  liveBytes_ = other.liveBytes_;
  deadBytes_ = other.deadBytes_;
  tail_ = other.tail_;
  other.Clear();
  return *this;
}

GridRows::~GridRows() {
  if (HeapBytes() >= kLargeRelease) GiveBackFreedHeap();
}

void GridRows::Clear() {
  std::vector<uint64_t>().swap(index_);
  blocks_.clear();
  nextBlockSize_ = kFirstBlock;
  liveBytes_ = deadBytes_ = 0;
  tail_ = kNone;
}

const char* GridRows::Record(uint64_t ref) const {
  return blocks_[static_cast<size_t>(ref >> kOffsetBits)].data.get() + (ref & kOffsetMask);
}

size_t GridRows::RecordSize(uint64_t ref) const {
  const char* start = Record(ref);
  uint64_t cells;
  const char* p = GetNumber(start, cells);
  for (uint64_t c = 0; c < cells; ++c) p = SkipCell(p);
  return static_cast<size_t>(p - start);
}

uint64_t GridRows::Store(const GridRowText& text) {
  const size_t size = NumberSize(static_cast<uint64_t>(text.keptCells_)) + text.keptSize_;
  if (blocks_.empty() || blocks_.back().capacity - blocks_.back().used < size) {
    Block block;
    block.capacity = std::max(nextBlockSize_, size);
    block.data.reset(new char[block.capacity]);
    blocks_.push_back(std::move(block));
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
  }
  Block& block = blocks_.back();
  char* p = PutNumber(block.data.get() + block.used, static_cast<uint64_t>(text.keptCells_));
  if (text.keptSize_ > 0) std::memcpy(p, text.Bytes(), text.keptSize_);
  tail_ = (static_cast<uint64_t>(blocks_.size() - 1) << kOffsetBits) | block.used;
  block.used += size;
  liveBytes_ += size;
  return tail_;
}

void GridRows::Forget(uint64_t ref) {
  if (ref == kNone) return;
  const size_t size = RecordSize(ref);
  liveBytes_ -= size;
  if (ref == tail_) {
    // The last record of the last block: its room is free for the next one.
    blocks_.back().used = ref & kOffsetMask;
    tail_ = kNone;
  } else {
    deadBytes_ += size;
  }
}

void GridRows::CompactWhenWasteful() {
  if (deadBytes_ > liveBytes_ && deadBytes_ >= kCompactFrom) Rebuild(INT_MAX);
}

void GridRows::Resize(int rows) {
  rows = std::max(rows, 0);
  const int count = Count();
  if (rows >= count) {
    index_.resize(static_cast<size_t>(rows), kNone);
    return;
  }
  if (rows < count / 2) {
    // Most rows go: keeping the rest costs less than counting what goes.
    index_.resize(static_cast<size_t>(rows));
    Rebuild(INT_MAX);
    return;
  }
  for (int r = count - 1; r >= rows; --r) Forget(index_[static_cast<size_t>(r)]);
  index_.resize(static_cast<size_t>(rows));
  CompactWhenWasteful();
}

QString GridRows::Cell(int row, int col) const {
  if (row < 0 || row >= Count() || col < 0) return {};
  const uint64_t ref = index_[static_cast<size_t>(row)];
  if (ref == kNone) return {};
  uint64_t cells;
  const char* p = GetNumber(Record(ref), cells);
  if (static_cast<uint64_t>(col) >= cells) return {};
  for (int c = 0; c < col; ++c) p = SkipCell(p);
  uint64_t header;
  p = GetNumber(p, header);
  const auto length = static_cast<int>(header >> 1);
  if (length == 0) return {};
  if (!(header & 1)) return QString::fromLatin1(p, length);
  QString text(length, Qt::Uninitialized);
  std::memcpy(text.data(), p, 2 * static_cast<size_t>(length));
  return text;
}

void GridRows::ReadRow(int row, int firstCol, QString* cells, int count) const {
  uint64_t stored = 0;
  const char* p = nullptr;
  const uint64_t ref = row >= 0 && row < Count() ? index_[static_cast<size_t>(row)] : kNone;
  if (ref != kNone) p = GetNumber(Record(ref), stored);
  for (int c = 0; c < firstCol && static_cast<uint64_t>(c) < stored; ++c) p = SkipCell(p);
  int col = firstCol;
  for (int i = 0; i < count; ++i, ++col) {
    QString& text = cells[i];
    if (col < 0 || static_cast<uint64_t>(col) >= stored) {
      text.resize(0);
      continue;
    }
    uint64_t header;
    p = GetNumber(p, header);
    const auto length = static_cast<int>(header >> 1);
    if (header & 1) {
      text.resize(length);
      std::memcpy(text.data(), p, 2 * static_cast<size_t>(length));
    } else {
      text = QLatin1String(p, length);  // into the string's own room when it has enough
    }
    p += CellBytes(header);
  }
}

void GridRows::SetCell(int row, int col, QStringView text) {
  const uint64_t ref = index_[static_cast<size_t>(row)];
  uint64_t cells = 0;
  const char* p = nullptr;
  if (ref != kNone) p = GetNumber(Record(ref), cells);
  if (text.isEmpty() && static_cast<uint64_t>(col) >= cells) return;
  if (ref != kNone && ref == tail_ && static_cast<uint64_t>(col) >= cells && AppendCell(cells, col, text))
    return;
  // The row anew, its other cells copied as they are stored.
  scratch_.Clear();
  const int total = static_cast<int>(std::max<uint64_t>(cells, static_cast<uint64_t>(col) + 1));
  for (int c = 0; c < total; ++c) {
    const bool stored = static_cast<uint64_t>(c) < cells;
    const char* start = p;
    if (stored) p = SkipCell(p);
    if (c == col) {
      scratch_.Add(text);
    } else if (stored) {
      uint64_t header;
      GetNumber(start, header);
      scratch_.AddStored(start, static_cast<size_t>(p - start), header >> 1 == 0);
    } else {
      scratch_.AddLatin1(nullptr, 0);
    }
  }
  SetRow(row, scratch_);
}

bool GridRows::AppendCell(uint64_t cells, int col, QStringView text) {
  // A row filled cell after cell, as the lists and tables fill theirs: the new cell (after empty
  // ones up to it) goes on at the end of the row's record, which is the last one written.
  const auto length = static_cast<size_t>(text.size());
  const char16_t* units = text.utf16();
  const bool narrow = std::all_of(units, units + length, [](char16_t u) { return u < 0x100; });
  const uint64_t header = (static_cast<uint64_t>(length) << 1) | (narrow ? 0 : 1);
  const auto gap = static_cast<size_t>(static_cast<uint64_t>(col) - cells);
  const size_t added = gap + NumberSize(header) + CellBytes(header);
  const uint64_t newCells = static_cast<uint64_t>(col) + 1;
  Block& block = blocks_.back();
  if (NumberSize(newCells) != NumberSize(cells) || block.capacity - block.used < added) return false;
  char* record = block.data.get() + (tail_ & kOffsetMask);
  PutNumber(record, newCells);
  char* p = block.data.get() + block.used;
  std::memset(p, 0, gap);  // empty cells: a header of 0 each
  p = PutNumber(p + gap, header);
  if (narrow) {
    for (size_t i = 0; i < length; ++i) p[i] = static_cast<char>(units[i]);
  } else {
    std::memcpy(p, units, 2 * length);
  }
  block.used += added;
  liveBytes_ += added;
  return true;
}

void GridRows::SetRow(int row, const GridRowText& text) {
  uint64_t& ref = index_[static_cast<size_t>(row)];
  // `text` holds its own copy of the bytes, so the old record's room may be reused at once.
  Forget(ref);
  ref = text.keptCells_ > 0 ? Store(text) : kNone;
  CompactWhenWasteful();
}

void GridRows::AppendRow(const GridRowText& text) {
  index_.push_back(kNone);
  SetRow(Count() - 1, text);
}

void GridRows::KeepColumns(int cols) {
  cols = std::max(cols, 0);
  const bool wider = std::any_of(index_.begin(), index_.end(), [this, cols](uint64_t ref) {
    uint64_t cells = 0;
    if (ref != kNone) GetNumber(Record(ref), cells);
    return cells > static_cast<uint64_t>(cols);
  });
  if (wider) Rebuild(cols);
}

void GridRows::Rebuild(int keepCols) {
  // The live records, copied in row order into new blocks; the old blocks go at the end.
  const size_t before = HeapBytes();
  GridRows rebuilt;
  size_t live = 0;
  for (uint64_t ref : index_)
    if (ref != kNone) live += RecordSize(ref);
  rebuilt.nextBlockSize_ = std::clamp(live, kFirstBlock, kLargestBlock);
  rebuilt.index_.reserve(index_.size());
  for (uint64_t ref : index_) {
    if (ref == kNone) {
      rebuilt.index_.push_back(kNone);
      continue;
    }
    const char* record = Record(ref);
    uint64_t cells;
    const char* p = GetNumber(record, cells);
    scratch_.Clear();
    if (cells <= static_cast<uint64_t>(keepCols)) {
      for (uint64_t c = 0; c < cells; ++c) p = SkipCell(p);
      const char* first = GetNumber(record, cells);
      scratch_.AddStored(first, static_cast<size_t>(p - first), false);
      scratch_.keptSize_ = scratch_.size_;
      scratch_.cells_ = scratch_.keptCells_ = static_cast<int>(cells);
    } else {
      for (int c = 0; c < keepCols; ++c) {
        const char* start = p;
        uint64_t header;
        GetNumber(start, header);
        p = SkipCell(p);
        scratch_.AddStored(start, static_cast<size_t>(p - start), header >> 1 == 0);
      }
    }
    rebuilt.AppendRow(scratch_);
  }
  *this = std::move(rebuilt);
  if (before >= HeapBytes() + kLargeRelease) GiveBackFreedHeap();
}

void GridRows::Splice(int first, GridRows&& other) {
  if (this == &other) return;
  first = std::max(first, 0);
  const size_t n = other.index_.size();
  const size_t end = static_cast<size_t>(first) + n;
  if (end > index_.size()) index_.resize(end, kNone);
  for (size_t r = static_cast<size_t>(first); r < end; ++r) {
    Forget(index_[r]);
    index_[r] = kNone;
  }
  const uint64_t base = static_cast<uint64_t>(blocks_.size()) << kOffsetBits;
  blocks_.insert(blocks_.end(), std::make_move_iterator(other.blocks_.begin()),
                 std::make_move_iterator(other.blocks_.end()));
  for (size_t i = 0; i < n; ++i) {
    const uint64_t ref = other.index_[i];
    index_[static_cast<size_t>(first) + i] = ref == kNone ? kNone : ref + base;
  }
  liveBytes_ += other.liveBytes_;
  deadBytes_ += other.deadBytes_;
  // Records go on after the other's last one, in its last block.
  tail_ = other.tail_ == kNone ? kNone : other.tail_ + base;
  nextBlockSize_ = std::max(nextBlockSize_, other.nextBlockSize_);
  other.Clear();
  CompactWhenWasteful();
}

size_t GridRows::HeapBytes() const {
  size_t bytes = index_.capacity() * sizeof(uint64_t) + blocks_.capacity() * sizeof(Block);
  for (const Block& block : blocks_) bytes += block.capacity;
  return bytes;
}
