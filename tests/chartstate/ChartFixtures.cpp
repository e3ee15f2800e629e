/*
 * Builds inputs for the chart-state tests: charts whose every element holds a distinct value
 * derived from a seed, the byte span of each element as a traced load finds it, and archives of
 * older versions written element by element. variedChart fills every index of every storage row
 * through variedValue, which picks a value for each encoding from a hash of seed, row key and
 * index. olderArchive writes the header unless untagged, then the root fields, then each main
 * segment the version reaches, with arrays in their older count forms. For versions 3012 to 5999
 * it writes the older extra-axis form in place of segment 6000.
 */
#include "ChartFixtures.h"

#include "ArchiveCodec.h"
#include "ChartLayout.h"

namespace kv527::chartstate::test {

namespace {
// Small deterministic mixer so neighbouring elements get unrelated values.
uint32_t mix(uint32_t x) {
  // Each xor-shift folds high bits into low ones and each multiply spreads low bits upward, so
  // inputs one apart give unrelated outputs. mix(0) is 0, which is why callers OR in 1 wherever a
  // value must be non-zero.
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// Up to v % 5 lowercase letters follow the three fixed characters, taken from shifted copies of v.
// Bit 0 appends a lone high surrogate and bit 1 puts a lone low surrogate first. Example: v = 6
// gives one letter, (6 >> 1) % 26 = 3, so 'd', and because bit 1 is set the result is 0xDC01, T,
// é, 中, d.
std::u16string text(uint32_t v) {
  std::u16string s = u"T\u00e9\u4e2d";  // Latin, accented, CJK
  for (uint32_t n = v % 5; n; --n) s.push_back(static_cast<char16_t>(u'a' + (v >> n) % 26));
  if (v & 1) s.push_back(0xD800);                    // a lone high surrogate
  if (v & 2) s.insert(s.begin(), char16_t{0xDC01});  // a lone low surrogate first
  return s;
}

// Gives one value per encoding, chosen so that it differs from a fresh chart's value. Byte gives 1
// to 255. The non-NaN doubles put v in the high word and mix(v) | 1 in the low one. Record bytes
// are each mix | 1, so none is 0. Arrays have 1 to 4 elements. String arrays have 1 to 3 items and
// a display count of 1 to 7.
Value variedValue(Enc e, uint32_t v) {
  switch (e) {
    case Enc::Int32:
      return static_cast<int32_t>(v | 1u);  // never 0, also negative ones
    case Enc::Byte:
      return static_cast<int32_t>((v % 255) + 1);
    case Enc::Float:
      return (v & 4) ? uint32_t{0x7fc00001u + (v & 0xff)}
                     : (v | 1u);  // quiet NaNs with payloads, or any bits
    case Enc::Double:
      return (v & 4) ? uint64_t{0xfff4000000000000ull + v} : (uint64_t{v} << 32 | mix(v) | 1u);
    case Enc::String:
      return text(v);
    case Enc::Rec18:
    case Enc::Rec36:
    case Enc::Rec368: {
      Record r(recordSize(e));
      for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<uint8_t>(mix(v + static_cast<uint32_t>(i)) | 1);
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
      for (size_t i = 0; i < a.size(); ++i)
        a[i] = floatFromBits(i == 0 ? 0x7f800001u + (v & 0xff) : mix(v + 7 * i));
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
  // Returned for any encoding the switch does not handle.
  return int32_t{1};
}
}  // namespace

// The value of each element comes from mix(seed * 7919 + key * 131 + index). For example, seed 1,
// key 0 and index 0 use mix(7919).
ChartState variedChart(uint32_t seed) {
  ChartState s;
  const ChartLayout& layout = ChartLayout::instance();
  for (size_t key = 0; key < kRowCount; ++key) {
    // A row whose rowKey is not its own index reads another row's slot (see allElements), so it is
    // skipped. This writes each shared slot only once.
    if (layout.rowKey[key] != static_cast<int>(key)) continue;
    for (int i = 0; i < layout.extent[key]; ++i)
      s.slot(static_cast<int>(key), i) =
          variedValue(row(key).enc, mix(seed * 7919u + static_cast<uint32_t>(key) * 131u + i));
  }
  return s;
}

// Derives the spans by loading the archive into a scratch chart with a trace that records every
// element event. For a truncated archive, the list ends where the load stopped.
std::vector<ElementSpan> elementSpans(const std::vector<uint8_t>& archive) {
  struct Collect : LoadTrace {
    std::vector<ElementSpan> spans;
    void element(const ElementEvent& e) override { spans.push_back({e.offset, e.end, &e.field, e.index}); }
  } collect;
  ChartState scratch;
  loadArchive(scratch, archive.data(), archive.size(), &collect);
  return collect.spans;
}

namespace {
// Float and double arrays use a u16 count before version 3000, DWord arrays before 6024 and string
// arrays before 4023; UIntArray counts are always u32. String arrays of versions 6000 to 6099 take
// a u16 with 0xFFFF as an escape to a following u32. For example, at 6050, 3 items give u16 3,
// while 70000 items give 0xFFFF and then u32 70000.
void writeCount(ArchiveWriter& w, Enc cls, uint32_t version, size_t n) {
  const bool shortCount = (cls == Enc::FloatArray || cls == Enc::DoubleArray) ? version < 3000
                          : cls == Enc::DWordArray                            ? version < 6024
                          : cls == Enc::StringArray                           ? version < 4023
                                                                              : false;
  if (cls == Enc::StringArray && version >= 6000 && version <= 6099) {
    if (n < 0xFFFF) {
      w.u16(static_cast<uint16_t>(n));
    } else {
      w.u16(0xFFFF);
      w.u32(static_cast<uint32_t>(n));
    }
  } else if (shortCount) {
    w.u16(static_cast<uint16_t>(n));
  } else {
    w.u32(static_cast<uint32_t>(n));
  }
}

}  // namespace

// Only the array encodings differ from the current form: a count from writeCount, then the
// elements. Floats and doubles go in raw at 4 and 8 bytes each. A string array continues with its
// display count and label prefix. Every other encoding is delegated to w.element.
void writeOlderElement(ArchiveWriter& w, Enc e, const Value& v, uint32_t version) {
  switch (e) {
    case Enc::UIntArray:
    case Enc::DWordArray: {
      const auto& a = std::get<std::vector<uint32_t>>(v);
      writeCount(w, e, version, a.size());
      for (uint32_t x : a) w.u32(x);
      return;
    }
    case Enc::FloatArray: {
      const auto& a = std::get<std::vector<float>>(v);
      writeCount(w, e, version, a.size());
      w.raw(a.data(), a.size() * 4);
      return;
    }
    case Enc::DoubleArray: {
      const auto& a = std::get<std::vector<double>>(v);
      writeCount(w, e, version, a.size());
      w.raw(a.data(), a.size() * 8);
      return;
    }
    case Enc::StringArray: {
      const auto& a = std::get<StringArray>(v);
      writeCount(w, e, version, a.items.size());
      for (const auto& s : a.items) w.string(s);
      w.i32(a.displayCount);
      w.string(a.labelPrefix);
      return;
    }
    default:
      w.element(e, v);
  }
}

namespace {
// Cuts the text to size bytes or pads it with zeros, so a text exactly size bytes long has no NUL.
void putField(std::vector<uint8_t>& b, const std::string& text, size_t size) {
  for (size_t i = 0; i < size; ++i) b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
}  // namespace

// The fields go in this order at 4 + 4 + 4 + 64 + 4 + 4 + 16 + 5 × 4 = 120 bytes.
std::vector<uint8_t> OldExtraAxisRecord::bytes() const {
  ArchiveWriter w;
  w.i32(first);
  w.u32(bitsOfFloat(f4));
  w.u32(bitsOfFloat(f8));
  putField(w.bytes, title, 64);
  w.u32(bitsOfFloat(f76));
  w.u32(bitsOfFloat(f80));
  putField(w.bytes, text, 16);
  for (int32_t v : words) w.i32(v);
  return std::move(w.bytes);
}

// The ten records come first, then the eight words of each table: 10 × 120 + 64 = 1264 bytes.
std::vector<uint8_t> OldExtraAxisForm::bytes() const {
  std::vector<uint8_t> b;
  for (const OldExtraAxisRecord& r : records) {
    const auto one = r.bytes();
    b.insert(b.end(), one.begin(), one.end());
  }
  ArchiveWriter w;
  for (uint32_t v : words3127) w.u32(v);
  for (uint32_t v : words3128) w.u32(v);
  b.insert(b.end(), w.bytes.begin(), w.bytes.end());
  return b;
}

// Each record draws from mix(seed * 31 + k). The 1 / (k + 1) term stays finite because k starts at
// 0, and ORing in 1 keeps the table words non-zero.
OldExtraAxisForm variedOldExtraAxisForm(uint32_t seed) {
  OldExtraAxisForm f;
  for (uint32_t k = 0; k < 10; ++k) {
    OldExtraAxisRecord& r = f.records[k];
    const uint32_t v = mix(seed * 31u + k);
    r.first = static_cast<int32_t>(v | 1u);
    r.f4 = static_cast<float>(k) + 0.5f;
    r.f8 = static_cast<float>(v % 1000);
    r.title = "Axis \xb0" + std::to_string(v % 97);  // a Windows-1252 degree sign
    r.f76 = -static_cast<float>(k);
    r.f80 = 1.0f / static_cast<float>(k + 1);
    r.text = "t" + std::to_string(k);
    for (uint32_t i = 0; i < 5; ++i) r.words[i] = static_cast<int32_t>(mix(v + i));
  }
  for (uint32_t i = 0; i < 8; ++i) {
    f.words3127[i] = mix(seed + 100 + i) | 1u;
    f.words3128[i] = mix(seed + 200 + i) | 1u;
  }
  return f;
}

std::vector<uint8_t> olderArchive(const ChartState& state, uint32_t version, bool tagged,
                                  const OldExtraAxisForm* old) {
  const ChartLayout& layout = ChartLayout::instance();
  ArchiveWriter w;
  if (tagged) {
    w.raw(kArchiveTagCurrent, 16);
    w.u32(version);
  } else {
    version = 0;
  }
  auto put = [&](size_t r, int index) {
    writeOlderElement(w, row(r).enc, state.slot(layout.rowKey[r], index), version);
  };
  forEachElement(0, kRootFieldCount, put);
  for (const Segment& seg : mainSegments()) {
    // Versions 3012 to 5999 replace the elements of segment 6000 with the older form and
    // DateTimeShowSeconds, then continue. Later versions reach gate 6000 and write the segment
    // normally, and earlier ones skip it.
    if (seg.gate == 6000 && version >= 3012 && version < 6000) {
      const auto form = (old ? *old : variedOldExtraAxisForm(version)).bytes();
      w.raw(form.data(), form.size());
      w.i32(state.at<int32_t>(KV527_ATTR(DateTimeShowSeconds)));
      continue;
    }
    if (seg.gate != GATE_ALL && (version == 0 || version < seg.gate)) continue;
    forEachElement(seg.firstRow, seg.endRow, put);
  }
  return std::move(w.bytes);
}

// Each reference points into state through rowKey, so rows that share a slot point to the same
// Value. The references stay valid only while state lives and its slots are not reallocated.
std::vector<ElementRef> allElements(const ChartState& state) {
  const ChartLayout& layout = ChartLayout::instance();
  std::vector<ElementRef> out;
  forEachElement(0, kRowCount, [&](size_t r, int index) {
    out.push_back({&row(r), index, &state.slot(layout.rowKey[r], index)});
  });
  return out;
}

// Casting through unsigned char widens bytes above 0x7F to units 0x80 to 0xFF instead of
// sign-extending them.
std::u16string u16(const char* ascii) {
  std::u16string s;
  while (*ascii) s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*ascii++)));
  return s;
}

}  // namespace kv527::chartstate::test
