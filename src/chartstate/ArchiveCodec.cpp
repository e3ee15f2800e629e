/*
 * Encodes and decodes single archive elements. ArchiveWriter sends every byte through put, which
 * appends to a vector, writes into a fixed buffer with a bounds check, or only advances a counter.
 * Because of this, the same element calls both size an archive and write it. ArchiveReader keeps
 * one position over a borrowed buffer, and every read goes through need, which throws ArchiveError
 * before any byte past the end is touched. String and array readers check each announced length
 * against the bytes left before they allocate. The reader's version must be set before arrays are
 * read, because it selects the count form.
 */
#include "ArchiveCodec.h"

#include <algorithm>
#include <cstring>

#include "AnsiCodePage.h"

namespace kv527::chartstate {

// ---- writing ----

void ArchiveWriter::put(const uint8_t* p, size_t n) {
  // Made without arguments, the writer appends the bytes to the public vector, which grows as
  // needed.
  if (!sized_) {
    bytes.insert(bytes.end(), p, p + n);
    return;
  }
  // A null out_ means the writer only counts; pos_ still advances, so size() reports the total.
  if (out_) {
    // Comparing against capacity_ - pos_ rather than pos_ + n keeps the check from wrapping, since
    // every earlier write kept pos_ within capacity_.
    if (n > capacity_ - pos_) throw std::logic_error("archive larger than its computed size");
    std::memcpy(out_ + pos_, p, n);
  }
  pos_ += n;
}

void ArchiveWriter::littleEndian(uint64_t v, int n) {
  uint8_t b[8];
  // Byte i takes bits 8i to 8i+7, so a 16-bit 0x012C is emitted as 2C then 01.
  for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  put(b, static_cast<size_t>(n));
}

void ArchiveWriter::u16(uint16_t v) { littleEndian(v, 2); }
void ArchiveWriter::u32(uint32_t v) { littleEndian(v, 4); }
void ArchiveWriter::u64(uint64_t v) { littleEndian(v, 8); }

void ArchiveWriter::raw(const void* p, size_t n) {
  if (n == 0) return;
  put(static_cast<const uint8_t*>(p), n);
}

// A string is always written in the wide form: 0xFF, then 0xFFFE as FE FF, then the length, then
// two bytes per character. A 300-character string gives FF FE FF, then FF because 300 is at least
// 0xFF, then 2C 01, then 600 bytes.
void ArchiveWriter::string(std::u16string_view s) {
  u8(0xFF);
  u16(0xFFFE);
  const uint64_t n = s.size();
  // Each length field's top value is kept as the escape to the next wider field, so the reader can
  // tell the forms apart.
  if (n < 0xFF) {
    u8(static_cast<uint8_t>(n));
  } else {
    u8(0xFF);
    if (n < 0xFFFE) {
      u16(static_cast<uint16_t>(n));
    } else {
      u16(0xFFFF);
      if (n < 0xFFFFFFFFu) {
        u32(static_cast<uint32_t>(n));
      } else {
        u32(0xFFFFFFFFu);
        u64(n);
      }
    }
  }
  // When only counting, the characters are skipped in one step instead of being encoded.
  if (sized_ && !out_) {
    pos_ += s.size() * 2;
    return;
  }
  // Characters are encoded low byte first into a 256-byte buffer, 128 at a time, so put receives a
  // few large calls rather than one per byte.
  uint8_t chunk[256];
  for (size_t at = 0; at < s.size(); at += sizeof chunk / 2) {
    const size_t n = std::min(s.size() - at, sizeof chunk / 2);
    for (size_t i = 0; i < n; ++i) {
      chunk[2 * i] = static_cast<uint8_t>(s[at + i]);
      chunk[2 * i + 1] = static_cast<uint8_t>(s[at + i] >> 8);
    }
    put(chunk, 2 * n);
  }
}

void ArchiveWriter::uintArray(const std::vector<uint32_t>& a) {
  u32(static_cast<uint32_t>(a.size()));
  // This is the same counting shortcut as for strings: only the element bytes are added.
  if (sized_ && !out_) {
    pos_ += a.size() * 4;
    return;
  }
  for (uint32_t v : a) u32(v);
}

void ArchiveWriter::floatArray(const std::vector<float>& a) {
  u32(static_cast<uint32_t>(a.size()));
  // The floats' in-memory bytes are copied as they are, with no conversion per element.
  raw(a.data(), a.size() * sizeof(float));
}

void ArchiveWriter::doubleArray(const std::vector<double>& a) {
  u32(static_cast<uint32_t>(a.size()));
  raw(a.data(), a.size() * sizeof(double));
}

void ArchiveWriter::stringArray(const StringArray& a) {
  u32(static_cast<uint32_t>(a.items.size()));
  for (const auto& s : a.items) string(s);
  // The display count and the label prefix follow the items; the reader expects them in this
  // order.
  i32(a.displayCount);
  string(a.labelPrefix);
}

void ArchiveWriter::element(Enc e, const Value& v) {
  switch (e) {
    case Enc::Int32:
      return i32(std::get<int32_t>(v));
    case Enc::Byte:
      // A byte element still takes four bytes, and only its low 8 bits are kept, so 0x1FF is
      // written as FF 00 00 00.
      return u32(static_cast<uint8_t>(std::get<int32_t>(v)));
    case Enc::Float:
      // Floats and doubles are held as their bit patterns, so writing them is a plain integer
      // write.
      return u32(std::get<uint32_t>(v));
    case Enc::Double:
      return u64(std::get<uint64_t>(v));
    case Enc::String:
      return string(std::get<std::u16string>(v));
    case Enc::Rec18:
    case Enc::Rec36:
    case Enc::Rec368: {
      // A record always travels at its full size, whatever the model was given.
      const Record& r = std::get<Record>(v);
      // A record shorter than recordSize(e) is padded with zeros and a longer one is cut. For
      // example, 10 bytes given where recordSize(e) is 18 gives 10 copied bytes and 8 zeros.
      const size_t kept = std::min(r.size(), recordSize(e));
      raw(r.data(), kept);
      static constexpr uint8_t kZeros[368] = {};
      return raw(kZeros, recordSize(e) - kept);
    }
    case Enc::UIntArray:
    case Enc::DWordArray:
      return uintArray(std::get<std::vector<uint32_t>>(v));
    case Enc::FloatArray:
      return floatArray(std::get<std::vector<float>>(v));
    case Enc::DoubleArray:
      return doubleArray(std::get<std::vector<double>>(v));
    case Enc::StringArray:
      return stringArray(std::get<StringArray>(v));
  }
}

// ---- reading ----

void ArchiveReader::need(uint64_t n) const {
  // The comparison is done in 64 bits, so a huge announced length cannot wrap around and pass.
  if (n > static_cast<uint64_t>(size_ - pos_)) throw ArchiveError("archive ends early");
}

uint8_t ArchiveReader::u8() {
  need(1);
  return data_[pos_++];
}

uint64_t ArchiveReader::littleEndian(int n) {
  need(static_cast<uint64_t>(n));
  uint64_t v = 0;
  // The bytes are read from the highest one down, so 2C 01 gives 0x012C = 300.
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | data_[pos_ + static_cast<size_t>(i)];
  pos_ += static_cast<size_t>(n);
  return v;
}

uint16_t ArchiveReader::u16() { return static_cast<uint16_t>(littleEndian(2)); }
uint32_t ArchiveReader::u32() { return static_cast<uint32_t>(littleEndian(4)); }
uint64_t ArchiveReader::u64() { return littleEndian(8); }

void ArchiveReader::raw(void* out, size_t n) {
  need(n);
  if (n) std::memcpy(out, data_ + pos_, n);
  pos_ += n;
}

// A first byte below 0xFF gives a narrow string of that many bytes. Otherwise a u16 follows. The
// value 0xFFFE marks a wide string, whose length starts again with its own byte and escapes. Any
// other value is a narrow length, where 0xFFFF escapes to a u32 and 0xFFFFFFFF escapes to a u64.
ArchiveReader::StringHeader ArchiveReader::stringHeader() {
  StringHeader h;
  uint8_t b = u8();
  if (b < 0xFF) {
    h.length = b;
  } else {
    uint16_t w = u16();
    bool haveLength = false;
    if (w == 0xFFFE) {
      h.wide = true;
      b = u8();
      if (b < 0xFF) {
        h.length = b;
        haveLength = true;
      } else {
        w = u16();
      }
    }
    if (!haveLength) {
      if (w < 0xFFFF) {
        h.length = w;
      } else {
        const uint32_t d = u32();
        if (d < 0xFFFFFFFFu) {
          h.length = d;
        } else {
          h.length = u64();
          // Only the 64-bit form is capped, at 0x7FFFFFFF characters.
          if (h.length > 0x7FFFFFFF) throw ArchiveError("string length out of range");
        }
      }
    }
  }
  // Because the characters are checked here, stringChars and the callers' allocations never run
  // past the buffer.
  need(h.wide ? h.length * 2 : h.length);
  return h;
}

void ArchiveReader::stringChars(const StringHeader& h, char16_t* out) {
  const uint8_t* from = data_ + pos_;
  const size_t length = static_cast<size_t>(h.length);
  if (h.wide) {
    // Wide characters take two bytes, low byte first; narrow characters go through the ANSI code
    // page one byte at a time.
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<char16_t>(from[2 * i] | (from[2 * i + 1] << 8));
    pos_ += length * 2;
  } else {
    for (size_t i = 0; i < length; ++i) out[i] = ansiToUtf16(from[i]);
    pos_ += length;
  }
}

std::u16string ArchiveReader::string() {
  const StringHeader h = stringHeader();
  std::u16string s(static_cast<size_t>(h.length), u'\0');
  stringChars(h, s.data());
  return s;
}

// Float and double arrays before version 3000, DWORD arrays before 6024 and string arrays before
// 4023 carry a 16-bit count. String arrays from 6000 to 6099 use 16 bits with 0xFFFF escaping to
// 32 bits, which takes precedence over the short form. All other arrays carry a signed 32-bit
// count, so a string array at version 5000 reads an i32.
size_t ArchiveReader::arrayCount(Enc arrayClass, size_t minElementBytes) {
  int64_t count;
  bool shortCount = false;
  switch (arrayClass) {
    case Enc::FloatArray:
    case Enc::DoubleArray:
      shortCount = version < 3000;
      break;
    case Enc::DWordArray:
      shortCount = version < 6024;
      break;
    case Enc::StringArray:
      shortCount = version < 4023;
      break;
    default:
      break;
  }
  if (arrayClass == Enc::StringArray && version >= 6000 && version <= 6099) {
    const uint16_t n = u16();
    count = n < 0xFFFF ? n : static_cast<int64_t>(u32());
  } else if (shortCount) {
    count = u16();
  } else {
    count = i32();
  }
  if (count < 0) throw ArchiveError("negative array count");
  // The count is at most 0x7FFFFFFF and this file passes element sizes of at most 8, so the
  // product fits in 64 bits.
  need(static_cast<uint64_t>(count) * minElementBytes);
  return static_cast<size_t>(count);
}

void ArchiveReader::uintArray(Enc arrayClass, std::vector<uint32_t>& out) {
  const size_t n = arrayCount(arrayClass, 4);
  out.resize(n);
  for (size_t i = 0; i < n; ++i) out[i] = u32();
}

void ArchiveReader::floatArray(std::vector<float>& out) {
  const size_t n = arrayCount(Enc::FloatArray, sizeof(float));
  out.resize(n);
  raw(out.data(), n * sizeof(float));
}

void ArchiveReader::doubleArray(std::vector<double>& out) {
  const size_t n = arrayCount(Enc::DoubleArray, sizeof(double));
  out.resize(n);
  raw(out.data(), n * sizeof(double));
}

void ArchiveReader::stringArray(StringArray& out) {
  // Every string takes at least one byte. A first pass over the strings counts their characters,
  // so the list takes exactly what it holds and never grows as they arrive.
  const size_t n = arrayCount(Enc::StringArray, 1);
  // A first pass reads each header and skips its characters; pos_ is then restored, so every
  // header is read twice.
  const size_t first = pos_;
  uint64_t chars = 0;
  for (size_t i = 0; i < n; ++i) {
    const StringHeader h = stringHeader();
    pos_ += static_cast<size_t>(h.wide ? h.length * 2 : h.length);
    chars += h.length;
  }
  // StringList stores its offsets in 32 bits, which is why the total number of characters is
  // capped.
  if (chars > UINT32_MAX) throw ArchiveError("string array too long");
  pos_ = first;
  // The array is built in a local and moved in only at the end, so a throw leaves out unchanged.
  StringArray a;
  a.items.reserve(n, static_cast<size_t>(chars));
  for (size_t i = 0; i < n; ++i) {
    const StringHeader h = stringHeader();
    stringChars(h, a.items.appendString(static_cast<size_t>(h.length)));
  }
  a.displayCount = i32();
  a.labelPrefix = string();
  out = std::move(a);
}

namespace {
// Most elements land where a number of their kind already is: kept without remaking the variant.
template <class T>
void assign(Value& v, T x) {
  // A held T is overwritten; anything else is replaced with a new T alternative.
  if (T* held = std::get_if<T>(&v))
    *held = x;
  else
    v = x;
}
}  // namespace

void ArchiveReader::element(Enc e, Value& v) {
  switch (e) {
    case Enc::Int32:
      return assign(v, i32());
    case Enc::Byte:
      // Like the writer, four bytes are read and the low 8 bits are kept.
      return assign(v, static_cast<int32_t>(u32() & 0xFF));
    case Enc::Float:
      return assign(v, u32());
    case Enc::Double:
      return assign(v, u64());
    case Enc::String:
      v = string();
      return;
    case Enc::Rec18:
    case Enc::Rec36:
    case Enc::Rec368: {
      // A record always reads exactly recordSize(e) bytes into a freshly allocated buffer.
      Record r(recordSize(e));
      raw(r.data(), r.size());
      v = std::move(r);
      return;
    }
    case Enc::UIntArray:
    case Enc::DWordArray:
      // The array readers fill a vector in place, so the variant is switched to the right vector
      // type first; a vector already held there is reused and resized.
      if (!std::holds_alternative<std::vector<uint32_t>>(v)) v = std::vector<uint32_t>{};
      uintArray(e, std::get<std::vector<uint32_t>>(v));
      return;
    case Enc::FloatArray:
      if (!std::holds_alternative<std::vector<float>>(v)) v = std::vector<float>{};
      floatArray(std::get<std::vector<float>>(v));
      return;
    case Enc::DoubleArray:
      if (!std::holds_alternative<std::vector<double>>(v)) v = std::vector<double>{};
      doubleArray(std::get<std::vector<double>>(v));
      return;
    case Enc::StringArray:
      if (!std::holds_alternative<StringArray>(v)) v = StringArray{};
      stringArray(std::get<StringArray>(v));
      return;
  }
}

}  // namespace kv527::chartstate
