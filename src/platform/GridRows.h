#pragma once
// The cells of a grid's rows, kept in few large blocks: each row is one record of its cells' texts
// side by side, each behind its length, and one index entry a row finds the record. A cell's
// QString is made only when something reads it (a painted row, an export, a print), so a list of a
// million rows holds about the bytes of its file and an index, not seven strings a row.
//
// Texts whose characters all lie below 256 are kept one byte a character, others as UTF-16, so
// every text comes back exactly as it was given.
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row's cells in the stored form, built one cell after another. Empty cells at the end of a
// row take no room.
class GridRowText {
 public:
  void Clear();
  void Add(QStringView text);
  // A text whose bytes are its characters (ASCII, or Latin-1).
  void AddLatin1(const char* bytes, size_t length);
  int Cells() const { return cells_; }

 private:
  friend class GridRows;
  void AddStored(const char* cell, size_t size, bool empty);
  void CellAdded(bool empty) {
    ++cells_;
    if (empty) return;
    keptSize_ = size_;
    keptCells_ = cells_;
  }
  // Room for `n` more bytes after the row's bytes; the row's size is moved on by its writer.
  char* Room(size_t n) {
    if (bytes_.size() - size_ < n) Grow(n);
    return bytes_.data() + size_;
  }
  void Grow(size_t n);
  const char* Bytes() const { return bytes_.data(); }

  // Only its first `size_` bytes are the row's: the rest is room kept for the next rows, so that
  // writing a cell neither fills nor counts the bytes it is about to write over.
  std::vector<char> bytes_;
  size_t size_ = 0;
  int cells_ = 0;
  // The part up to the last cell that is not empty: what a row record keeps.
  size_t keptSize_ = 0;
  int keptCells_ = 0;
};

class GridRows {
 public:
  GridRows();
  GridRows(GridRows&& other) noexcept;
  GridRows& operator=(GridRows&& other) noexcept;
  ~GridRows();

  int Count() const { return static_cast<int>(index_.size()); }
  // Drops the rows beyond `rows`, or adds empty ones.
  void Resize(int rows);

  // Rows and columns outside give an empty text; writing there is the caller's to prevent.
  QString Cell(int row, int col) const;
  // The texts of `count` cells of `row` from `firstCol` on, written into `cells`, whose storage is
  // reused: reading a whole grid this way makes no new string a cell.
  void ReadRow(int row, int firstCol, QString* cells, int count) const;
  void SetCell(int row, int col, QStringView text);
  void SetRow(int row, const GridRowText& text);
  void AppendRow(const GridRowText& text);

  // Every row keeps its first `cols` cells only.
  void KeepColumns(int cols);

  // The rows from `first` on become `other`'s rows, moved over without copying their texts; this
  // grows to hold them. `other` ends empty.
  void Splice(int first, GridRows&& other);

  // The heap these rows take.
  size_t HeapBytes() const;

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    size_t used = 0;
    size_t capacity = 0;
  };

  const char* Record(uint64_t ref) const;
  size_t RecordSize(uint64_t ref) const;
  uint64_t Store(const GridRowText& text);
  void Forget(uint64_t ref);
  bool AppendCell(uint64_t cells, int col, QStringView text);
  void CompactWhenWasteful();
  void Rebuild(int keepCols);
  void Clear();

  std::vector<uint64_t> index_;
  std::vector<Block> blocks_;
  size_t nextBlockSize_;
  size_t liveBytes_ = 0;
  // Bytes of records no row refers to any more; given back once they outweigh the live ones.
  size_t deadBytes_ = 0;
  // The last record written: rewriting its row reuses its place, so filling a row cell by cell
  // leaves nothing behind.
  uint64_t tail_;
  GridRowText scratch_;
};
