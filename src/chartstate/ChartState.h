// The chart-state model: every attribute of the root block and of the main block of the archive,
// held as the archive carries it. Attributes are laid out from the field tables (FieldTable.h), so a
// new row in a table needs no change here; named accessors below cover what the program uses.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "FieldTable.h"

namespace kv527::chartstate {

// The strings of a string array, all characters in one block with the end of each string beside
// it. An archive spends as little as one byte on an empty string; as separate string objects a
// crafted array of millions of them would take some fifty times the file's size, here at most four.
class StringList {
 public:
  StringList() = default;
  StringList(std::initializer_list<std::u16string_view> strings);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::u16string_view operator[](size_t i) const;
  // A copy of string i; std::out_of_range beyond the last.
  std::u16string at(size_t i) const;
  // Added strings are empty; a shorter list drops its last strings.
  void resize(size_t n);
  void set(size_t i, std::u16string_view s);
  void push_back(std::u16string_view s);
  // Room for `strings` strings of `chars` characters in all, so that filling takes no more.
  void reserve(size_t strings, size_t chars);
  // Adds a string of `length` characters and gives the place to write them (for readers that
  // decode straight into the list); valid until the list changes again.
  char16_t* appendString(size_t length);

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::u16string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string_view;
    const_iterator(const StringList* list, size_t i) : list_(list), i_(i) {}
    std::u16string_view operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

   private:
    const StringList* list_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  bool operator==(const StringList& o) const { return ends_ == o.ends_ && chars_ == o.chars_; }
  bool operator!=(const StringList& o) const { return !(*this == o); }

 private:
  size_t start(size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }

  std::u16string chars_;
  std::vector<uint32_t> ends_;  // one past each string's last character in chars_
};

// NCStringArray: the strings plus the label rule of its trailer.
struct StringArray {
  StringList items;
  int32_t displayCount = 0;  // number of labels in use; 0 means items.size()
  std::u16string labelPrefix;

  size_t labelsInUse() const { return displayCount > 0 ? static_cast<size_t>(displayCount) : items.size(); }
  // The label shown for an index: the stored string, or beyond the stored strings the prefix
  // followed by index + 1 in decimal.
  std::u16string label(size_t index) const;
  bool operator==(const StringArray& o) const {
    return items == o.items && displayCount == o.displayCount && labelPrefix == o.labelPrefix;
  }
};

using Record = std::vector<uint8_t>;

// One element of the archive. Carried floats and doubles are kept as their bit patterns so that any
// NaN survives; float and double arrays are copied as raw bytes, which keeps their bits as well.
using Value = std::variant<int32_t,                // Int32, Byte
                           uint32_t,               // Float (bits)
                           uint64_t,               // Double (bits)
                           std::u16string,         // String
                           Record,                 // Rec18, Rec36, Rec368
                           std::vector<uint32_t>,  // UIntArray, DWordArray
                           std::vector<float>,     // FloatArray
                           std::vector<double>,    // DoubleArray
                           StringArray>;           // StringArray

// Bitwise equality (NaN payloads and signed zeros count).
bool sameValue(const Value& a, const Value& b);
Value emptyValue(Enc e);

inline double doubleFromBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}
inline uint64_t bitsOfDouble(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  return b;
}
inline float floatFromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}
inline uint32_t bitsOfFloat(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Compile-time key of a named attribute (a misspelt name stops the build).
#define KV527_ATTR(Name) (std::integral_constant<int, ::kv527::chartstate::attrKey(#Name)>::value)

class ChartState {
 public:
  ChartState();

  // Attribute storage by key (KV527_ATTR) and index; the index is checked (std::out_of_range).
  template <class T>
  T& at(int key, int index = 0) {
    return std::get<T>(slot(key, index));
  }
  template <class T>
  const T& at(int key, int index = 0) const {
    return std::get<T>(slot(key, index));
  }
  Value& slot(int key, int index);
  const Value& slot(int key, int index) const;
  // A storage slot as ChartLayout numbers them (base of the key + index), unchecked: for walks
  // that take their slots from the layout.
  const Value& storage(size_t slot) const { return values_[slot]; }
  Value& storage(size_t slot) { return values_[slot]; }
  // Number of indexes an attribute has: one past the highest its table rows address (16 for most
  // per-axis attributes, 60 for per-table ones).
  static int extent(int key);

  double getDouble(int key, int index = 0) const { return doubleFromBits(at<uint64_t>(key, index)); }
  void setDouble(int key, int index, double v) { at<uint64_t>(key, index) = bitsOfDouble(v); }
  float getFloat(int key, int index = 0) const { return floatFromBits(at<uint32_t>(key, index)); }
  void setFloat(int key, int index, float v) { at<uint32_t>(key, index) = bitsOfFloat(v); }

  // The element a field holds: for a field in a loop, index is the loop's index (axis, table or
  // entry); for a single field it may be left out.
  const Value& get(Block block, int field, int index = -1) const;
  Value& get(Block block, int field, int index = -1);

  // Position of subset s, point p in XData, YData, ZData (root block): SubsetByPoint decides the order.
  size_t dataIndex(int subset, int point) const;

  // Attributes the chart holds outside the archive; the reader sets some of them.
  int32_t Property2905 = 0;  // drawn image is stale and must be drawn again
  int32_t Property3328 = -1;
  int32_t Property3329 = -1;
  int32_t FilterOn = 0;
  int32_t CustomGridNumbersZoomAxisX = 0;
  int32_t CustomGridNumbersX = 0;
  int32_t CustomGridNumbersTX = 0;
  int32_t CustomGridNumbersY[16] = {};
  int32_t CustomGridNumbersRY[16] = {};
  int32_t Property3699[16] = {};
  int32_t Property3700[16] = {};

#define KV527_INT(Name)                                          \
  int32_t Name() const { return at<int32_t>(KV527_ATTR(Name)); } \
  void set##Name(int32_t v) { at<int32_t>(KV527_ATTR(Name)) = v; }
#define KV527_INT_AT(Name)                                               \
  int32_t Name(int i) const { return at<int32_t>(KV527_ATTR(Name), i); } \
  void set##Name(int i, int32_t v) { at<int32_t>(KV527_ATTR(Name), i) = v; }
#define KV527_DOUBLE(Name)                                    \
  double Name() const { return getDouble(KV527_ATTR(Name)); } \
  void set##Name(double v) { setDouble(KV527_ATTR(Name), 0, v); }
#define KV527_DOUBLE_AT(Name)                                         \
  double Name(int i) const { return getDouble(KV527_ATTR(Name), i); } \
  void set##Name(int i, double v) { setDouble(KV527_ATTR(Name), i, v); }
#define KV527_FLOAT(Name)                                   \
  float Name() const { return getFloat(KV527_ATTR(Name)); } \
  void set##Name(float v) { setFloat(KV527_ATTR(Name), 0, v); }
#define KV527_TEXT(Name)                                                              \
  const std::u16string& Name() const { return at<std::u16string>(KV527_ATTR(Name)); } \
  void set##Name(std::u16string v) { at<std::u16string>(KV527_ATTR(Name)) = std::move(v); }
#define KV527_TEXT_AT(Name)                                                                   \
  const std::u16string& Name(int i) const { return at<std::u16string>(KV527_ATTR(Name), i); } \
  void set##Name(int i, std::u16string v) { at<std::u16string>(KV527_ATTR(Name), i) = std::move(v); }
#define KV527_ARRAY(Type, Name)                       \
  Type& Name() { return at<Type>(KV527_ATTR(Name)); } \
  const Type& Name() const { return at<Type>(KV527_ATTR(Name)); }

  // Root block.
  KV527_ARRAY(std::vector<float>, XData)
  KV527_ARRAY(std::vector<float>, YData)
  KV527_ARRAY(std::vector<float>, ZData)
  KV527_INT(AllowPopup)
  KV527_INT(Subsets)
  KV527_INT(Points)
  KV527_INT(PrepareImages)
  KV527_TEXT(MainTitle)
  KV527_TEXT(SubTitle)
  KV527_ARRAY(StringArray, PointLabels)
  KV527_ARRAY(StringArray, SubsetLabels)
  KV527_ARRAY(std::vector<uint32_t>, SubsetColors)
  KV527_TEXT(MainTitleFont)
  KV527_TEXT(SubTitleFont)
  KV527_TEXT(LabelFont)
  KV527_INT(ShowGraphAnnotations)
  KV527_INT(GraphAnnotationTextSize)
  KV527_ARRAY(std::vector<uint32_t>, GraphAnnotationColor)
  KV527_ARRAY(std::vector<uint32_t>, GraphAnnotationType)
  KV527_ARRAY(StringArray, GraphAnnotationText)
  KV527_ARRAY(std::vector<double>, GraphAnnotationX)
  KV527_ARRAY(std::vector<double>, GraphAnnotationY)
  KV527_INT(CursorPromptTracking)
  KV527_INT(SubsetByPoint)

  // Main block, per axis (axes 0 to 5 in loop L1, 6 to 15 in loop L10).
  KV527_INT_AT(PlottingMethod)
  KV527_INT_AT(YAxisScaleControl)
  KV527_TEXT_AT(YAxisLabel)
  KV527_INT_AT(ManualScaleControlY)
  KV527_DOUBLE_AT(ManualMinY)
  KV527_DOUBLE_AT(ManualMaxY)
  KV527_TEXT_AT(RYAxisLabel)
  KV527_INT_AT(ShowYAxis)
  KV527_INT_AT(YAxisColor)

  // Main block, fields 55 to 216.
  KV527_INT(GridLineControl)
  KV527_INT(XAxisScaleControl)
  KV527_TEXT(XAxisLabel)
  KV527_INT(ManualScaleControlX)
  KV527_DOUBLE(ManualMinX)
  KV527_DOUBLE(ManualMaxX)
  KV527_INT(ScrollingHorzZoom)
  KV527_ARRAY(StringArray, VertLineAnnotationText)
  KV527_ARRAY(std::vector<uint32_t>, VertLineAnnotationType)
  KV527_ARRAY(std::vector<double>, VertLineAnnotation)
  KV527_ARRAY(std::vector<uint32_t>, VertLineAnnotationColor)
  KV527_ARRAY(std::vector<double>, XDataII)
  KV527_ARRAY(std::vector<double>, YDataII)
  KV527_DOUBLE(NullDataValueY)
  KV527_INT(CurveGranularity)
  KV527_ARRAY(std::vector<uint32_t>, SubsetPointTypes)
  KV527_ARRAY(std::vector<uint32_t>, SubsetLineTypes)
  KV527_INT(AllowZooming)
  KV527_INT(ZoomMode)
  // The zoom ranges (fields 43-46, 137, 138, 185, 186) have second copies in fields 513-520; their
  // accessors, which fill both, are in MainVersionedAccessors.inc.
  KV527_DOUBLE(LineGapThreshold)
  KV527_DOUBLE(NullDataValueX)
  KV527_INT(ShowVertLineAnnotations)
  KV527_INT(AllowVertLineAnnotHotSpots)
  KV527_INT(LineAnnotationTextSize)
  KV527_INT(UsingXDataII)
  KV527_INT(DateTimeMode)
  KV527_INT(ShowXAxis)
  KV527_INT(GridStyle)
  KV527_INT(XAxisColor)
  KV527_INT(ArrowCursor)
  KV527_INT(ZoomCursor)
  KV527_INT(NoDropCursor)
  KV527_INT(HandCursor)

  // Accessors of fields 217 to 850 (kept beside their table rows).
#include "MainVersionedAccessors.inc"

#undef KV527_INT
#undef KV527_INT_AT
#undef KV527_DOUBLE
#undef KV527_DOUBLE_AT
#undef KV527_FLOAT
#undef KV527_TEXT
#undef KV527_TEXT_AT
#undef KV527_ARRAY

 private:
  // The values a new chart holds besides zeros and empties (fields 217 to 850).
  void initDefaults217to850();

  std::vector<Value> values_;
};

}  // namespace kv527::chartstate
