#include "ChartFixtures.h"

#include "ChartLayout.h"

namespace kv527::chartstate::test {

namespace {
// Small deterministic mixer so neighbouring elements get unrelated values.
uint32_t mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::u16string text(uint32_t v) {
  std::u16string s = u"T\u00e9\u4e2d";  // Latin, accented, CJK
  for (uint32_t n = v % 5; n; --n) s.push_back(static_cast<char16_t>(u'a' + (v >> n) % 26));
  if (v & 1) s.push_back(0xD800);  // a lone high surrogate
  if (v & 2) s.insert(s.begin(), char16_t{0xDC01});  // a lone low surrogate first
  return s;
}

Value variedValue(Enc e, uint32_t v) {
  switch (e) {
    case Enc::Int32:
      return static_cast<int32_t>(v | 1u);  // never 0, also negative ones
    case Enc::Byte:
      return static_cast<int32_t>((v % 255) + 1);
    case Enc::Float:
      return (v & 4) ? uint32_t{0x7fc00001u + (v & 0xff)} : (v | 1u);  // quiet NaNs with payloads, or any bits
    case Enc::Double:
      return (v & 4) ? uint64_t{0xfff4000000000000ull + v} : (uint64_t{v} << 32 | mix(v) | 1u);
    case Enc::String:
      return text(v);
    case Enc::Rec18:
    case Enc::Rec36:
    case Enc::Rec368: {
      Record r(recordSize(e));
      for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<uint8_t>(mix(v + static_cast<uint32_t>(i)) | 1);
      return r;
    }
    case Enc::UIntArray:
    case Enc::DWordArray: {
      std::vector<uint32_t> a(1 + v % 4);
      for (size_t i = 0; i < a.size(); ++i) a[i] = mix(v + static_cast<uint32_t>(i));
      return a;
    }
    case Enc::FloatArray: {
      std::vector<float> a(1 + v % 4);
      for (size_t i = 0; i < a.size(); ++i) a[i] = floatFromBits(i == 0 ? 0x7f800001u + (v & 0xff) : mix(v + 7 * i));
      return a;
    }
    case Enc::DoubleArray: {
      std::vector<double> a(1 + v % 4);
      for (size_t i = 0; i < a.size(); ++i)
        a[i] = doubleFromBits(i == 0 ? 0x7ff0000000000001ull + v : uint64_t{mix(v + 7 * i)} << 20);
      return a;
    }
    case Enc::StringArray: {
      StringArray a;
      for (uint32_t i = 0; i < 1 + v % 3; ++i) a.items.push_back(text(mix(v + i)));
      a.displayCount = static_cast<int32_t>(v % 7) + 1;
      a.labelPrefix = text(v >> 3);
      return a;
    }
  }
  return int32_t{1};
}
}  // namespace

ChartState variedChart(uint32_t seed) {
  ChartState s;
  const ChartLayout& layout = ChartLayout::instance();
  for (size_t key = 0; key < kRowCount; ++key) {
    if (layout.rowKey[key] != static_cast<int>(key)) continue;
    for (int i = 0; i < layout.extent[key]; ++i)
      s.slot(static_cast<int>(key), i) = variedValue(row(key).enc, mix(seed * 7919u + static_cast<uint32_t>(key) * 131u + i));
  }
  return s;
}

std::vector<ElementSpan> elementSpans(const std::vector<uint8_t>& archive) {
  struct Collect : LoadTrace {
    std::vector<ElementSpan> spans;
    void element(const ElementEvent& e) override { spans.push_back({e.offset, e.end, &e.field, e.index}); }
  } collect;
  ChartState scratch;
  loadArchive(scratch, archive.data(), archive.size(), &collect);
  return collect.spans;
}

std::u16string u16(const char* ascii) {
  std::u16string s;
  while (*ascii) s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii++)));
  return s;
}

}  // namespace kv527::chartstate::test
