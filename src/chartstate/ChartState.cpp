/*
 * Implements the chart's attribute storage and its helpers. ChartLayout is built once from the
 * field tables and gives each attribute name one key, a run of consecutive slots and an encoding
 * per slot. ChartState holds one Value per slot and resolves (block, field, index) through rowOf
 * and the row's key, so table rows that share a name share storage. StringList packs its strings
 * into one char16_t buffer with a 32-bit end offset per string. StringArray adds generated labels
 * for indexes past its items.
 */
#include "ChartState.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "ChartLayout.h"

namespace kv527::chartstate {

StringList::StringList(std::initializer_list<std::u16string_view> strings) {
  // The totals are summed first so that both buffers are allocated once.
  size_t chars = 0;
  for (std::u16string_view s : strings) chars += s.size();
  reserve(strings.size(), chars);
  for (std::u16string_view s : strings) push_back(s);
}

std::u16string_view StringList::operator[](size_t i) const {
  const size_t from = start(i);
  // String i spans from start(i) to ends_[i] in the shared buffer, and the view stays valid only
  // until the list changes.
  return std::u16string_view(chars_).substr(from, ends_[i] - from);
}

std::u16string StringList::at(size_t i) const {
  if (i >= size()) throw std::out_of_range("string list index out of range");
  return std::u16string((*this)[i]);
}

void StringList::resize(size_t n) {
  // Shrinking cuts the characters after the last kept string; growing adds empty strings that end
  // at the current end of the buffer.
  if (n < ends_.size()) chars_.resize(start(n));
  ends_.resize(n, static_cast<uint32_t>(chars_.size()));
}

void StringList::set(size_t i, std::u16string_view s) {
  const size_t from = start(i);
  const size_t oldLength = ends_[i] - from;
  if (chars_.size() - oldLength + s.size() > UINT32_MAX) throw std::length_error("string list too long");
  chars_.replace(from, oldLength, s);
  const int64_t shift = static_cast<int64_t>(s.size()) - static_cast<int64_t>(oldLength);
  // Every later end moves by the length difference. With "ab" and "cde" (ends 2 and 5), setting
  // string 0 to "xyz" gives "xyzcde" with ends 3 and 6.
  for (size_t k = i; k < ends_.size(); ++k) ends_[k] = static_cast<uint32_t>(ends_[k] + shift);
}

void StringList::push_back(std::u16string_view s) { std::copy(s.begin(), s.end(), appendString(s.size())); }

void StringList::reserve(size_t strings, size_t chars) {
  ends_.reserve(strings);
  chars_.reserve(chars);
}

char16_t* StringList::appendString(size_t length) {
  const size_t from = chars_.size();
  // The check is written as a subtraction so that it cannot overflow. The returned pointer is
  // zero-filled space for exactly length characters and is valid until the list next grows.
  if (length > UINT32_MAX - from) throw std::length_error("string list too long");
  chars_.resize(from + length);
  ends_.push_back(static_cast<uint32_t>(chars_.size()));
  return chars_.data() + from;
}

std::u16string StringArray::label(size_t index) const {
  if (index < items.size()) return std::u16string(items[index]);
  std::u16string out = labelPrefix;
  // Indexes past the items get the prefix followed by a 1-based number, so prefix "P" at index 4
  // gives "P5".
  for (char c : std::to_string(index + 1)) out.push_back(static_cast<char16_t>(c));
  return out;
}

namespace {
struct SameVisitor {
  template <class T>
  bool operator()(const std::vector<T>& a, const std::vector<T>& b) const {
    // Vectors of the same type compare bytewise, so for floats the bit patterns decide: two
    // identical NaNs are equal, while 0.0 and -0.0 differ.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
  }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    // Different alternatives are never equal, even when they hold the same number.
    if constexpr (std::is_same_v<A, B>)
      return a == b;
    else
      return false;
  }
};
}  // namespace

bool sameValue(const Value& a, const Value& b) { return std::visit(SameVisitor{}, a, b); }

Value emptyValue(Enc e) {
  switch (e) {
    case Enc::Int32:
    case Enc::Byte:
      // Int32 and Byte both start as an int32 zero; floats and doubles start as all-zero bit
      // patterns.
      return int32_t{0};
    case Enc::Float:
      return uint32_t{0};
    case Enc::Double:
      return uint64_t{0};
    case Enc::String:
      return std::u16string{};
    case Enc::Rec18:
    case Enc::Rec36:
    case Enc::Rec368:
      return Record(recordSize(e), 0);
    case Enc::UIntArray:
    case Enc::DWordArray:
      return std::vector<uint32_t>{};
    case Enc::FloatArray:
      return std::vector<float>{};
    case Enc::DoubleArray:
      return std::vector<double>{};
    case Enc::StringArray:
      return StringArray{};
  }
  return int32_t{0};
}

const ChartLayout& ChartLayout::instance() {
  static const ChartLayout layout;
  return layout;
}

ChartLayout::ChartLayout() {
  std::unordered_map<std::string_view, int> keyOfName;
  rowKey.resize(kRowCount);
  std::vector<int> extentOf(kRowCount, 0);
  for (size_t i = 0; i < kRowCount; ++i) {
    const FieldDesc& d = row(i);
    // emplace keeps the first row seen for each name, so that row becomes the key for every later
    // row with the same name.
    auto [it, added] = keyOfName.emplace(d.name, static_cast<int>(i));
    const int key = it->second;
    if (!added && row(key).enc != d.enc)
      throw std::logic_error("attribute with two encodings in the field tables");
    rowKey[i] = key;
    // The extent covers the highest index any row of the name reaches, so rows reaching indexes 3
    // and 7 give 8 slots.
    extentOf[key] = std::max(extentOf[key], d.lastIndex() + 1);
  }
  linkKey.assign(kRowCount, -1);
  for (size_t i = 0; i < kRowCount; ++i) {
    if (row(i).link.empty()) continue;
    auto it = keyOfName.find(row(i).link);
    if (it == keyOfName.end()) throw std::logic_error("a field table row links to an unknown attribute");
    linkKey[i] = it->second;
  }
  base.assign(kRowCount, -1);
  extent.assign(kRowCount, 0);
  int next = 0;
  for (size_t k = 0; k < kRowCount; ++k) {
    // Slots go to the key rows in table order, one contiguous run each. A key with extent 4 after
    // 10 earlier slots gets base 10 and slots 10 to 13.
    if (rowKey[k] != static_cast<int>(k)) continue;
    base[k] = next;
    extent[k] = extentOf[k];
    slotEnc.insert(slotEnc.end(), static_cast<size_t>(extentOf[k]), row(k).enc);
    next += extentOf[k];
  }
}

// The slots are made in place, in one piece of memory: the storage is large, and a ready-made copy
// to start from would be as large again, and grown slot by slot it would be copied again and again.
ChartState::ChartState() {
  const std::vector<Enc>& encodings = ChartLayout::instance().slotEnc;
  values_.reserve(encodings.size());
  for (Enc e : encodings) values_.push_back(emptyValue(e));
  // The defaults are applied only after every slot holds its encoding's empty value.
  initDefaults217to850();
}

int ChartState::extent(int key) {
  const auto& l = ChartLayout::instance();
  // An unknown key reports an extent of 0 instead of throwing.
  return key >= 0 && static_cast<size_t>(key) < l.extent.size() ? l.extent[key] : 0;
}

Value& ChartState::slot(int key, int index) {
  return const_cast<Value&>(static_cast<const ChartState*>(this)->slot(key, index));
}

const Value& ChartState::slot(int key, int index) const {
  const auto& l = ChartLayout::instance();
  // A base of -1 marks a row that is not a key, which owns no slots.
  if (key < 0 || static_cast<size_t>(key) >= l.base.size() || l.base[key] < 0 || index < 0 ||
      index >= l.extent[key])
    throw std::out_of_range("chart attribute index out of range");
  return values_[static_cast<size_t>(l.base[key] + index)];
}

Value& ChartState::get(Block block, int field, int index) {
  return const_cast<Value&>(static_cast<const ChartState*>(this)->get(block, field, index));
}

const Value& ChartState::get(Block block, int field, int index) const {
  const int r = rowOf(block, field);
  if (r < 0) throw std::out_of_range("no such field in the chart-state tables");
  const FieldDesc& d = row(r);
  // A row outside a loop that is given a negative index uses its own fixed index.
  if (!d.inLoop() && index < 0) index = d.index;
  if (index < d.firstIndex() || index > d.lastIndex())
    throw std::out_of_range("index outside the field's range");
  return slot(ChartLayout::instance().rowKey[r], index);
}

size_t ChartState::dataIndex(int subset, int point) const {
  // With 3 subsets and 4 points, subset 1 at point 2 is slot 6 (1·4+2) when SubsetByPoint is
  // nonzero, and slot 7 (2·3+1) otherwise.
  if (SubsetByPoint() != 0) return static_cast<size_t>(subset) * static_cast<size_t>(Points()) + point;
  return static_cast<size_t>(point) * static_cast<size_t>(Subsets()) + subset;
}

}  // namespace kv527::chartstate
