// Element encodings: the string forms, the array count forms by version, and the reader's guards.
#include <gtest/gtest.h>

#include "AnsiCodePage.h"
#include "ArchiveCodec.h"
#include "ChartFixtures.h"

using namespace kv527::chartstate;
using kv527::chartstate::test::u16;
using Bytes = std::vector<uint8_t>;

namespace {
// a is taken by value, so the caller's vector is not changed.
Bytes cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Low byte first for each code unit: u'A' becomes 0x41, 0x00.
Bytes utf16le(const std::u16string& s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}
// The bytes ArchiveWriter::string emits for s on a fresh writer.
Bytes written(const std::u16string& s) {
  ArchiveWriter w;
  w.string(s);
  return w.bytes;
}
}  // namespace

TEST(ArchiveString, WritesTheShortestLengthForm) {
  // The wide marker is a 0xff escape followed by the 16-bit value 0xfffe. A one-byte length
  // follows it, here 0.
  EXPECT_EQ(written(u""), (Bytes{0xff, 0xfe, 0xff, 0x00}));
  const std::u16string s254(254, u'x'), s255(255, u'x'), s65533(0xFFFD, u'x'), s65534(0xFFFE, u'x');
  EXPECT_EQ(written(s254), cat({0xff, 0xfe, 0xff, 0xfe}, utf16le(s254)));
  // 255 is the escape value of the length byte, so it moves on: 0xff, then 255 as a 16-bit value
  // (ff 00).
  EXPECT_EQ(written(s255), cat({0xff, 0xfe, 0xff, 0xff, 0xff, 0x00}, utf16le(s255)));
  EXPECT_EQ(written(s65533), cat({0xff, 0xfe, 0xff, 0xff, 0xfd, 0xff}, utf16le(s65533)));
  // 65533 still fits in 16 bits, but 65534 equals the marker's value. It therefore takes the ff ff
  // escape and a 32-bit length (fe ff 00 00).
  EXPECT_EQ(written(s65534),
            cat({0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0x00, 0x00}, utf16le(s65534)));
}

TEST(ArchiveString, ReadsEveryEightAndSixteenBitForm) {
  // "AB" as UTF-16LE code units.
  const Bytes ab = {0x41, 0x00, 0x42, 0x00};
  const struct {
    const char* what;
    Bytes bytes;
    std::u16string text;
  } cases[] = {
      {"8-bit, byte length", {0x03, 0x61, 0x62, 0x63}, u"abc"},
      {"8-bit, 16-bit length", {0xff, 0x03, 0x00, 0x61, 0x62, 0x63}, u"abc"},
      {"8-bit, 32-bit length", {0xff, 0xff, 0xff, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63}, u"abc"},
      {"8-bit, code page", {0x04, 0x80, 0x81, 0x9f, 0xe9}, u"\u20ac\u0081\u0178\u00e9"},
      {"16-bit, byte length", cat({0xff, 0xfe, 0xff, 0x02}, ab), u"AB"},
      {"16-bit, 16-bit length", cat({0xff, 0xfe, 0xff, 0xff, 0x02, 0x00}, ab), u"AB"},
      {"16-bit, 32-bit length", cat({0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0x02, 0, 0, 0}, ab), u"AB"},
      {"16-bit, 64-bit length",
       cat({0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02, 0, 0, 0, 0, 0, 0, 0}, ab),
       u"AB"},
      {"16-bit, lone surrogates", cat({0xff, 0xfe, 0xff, 0x02}, {0x00, 0xd8, 0x01, 0xdc}), u"\xd800\xdc01"},
  };
  for (const auto& c : cases) {
    ArchiveReader r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(r.string(), c.text) << c.what;
    // Zero remaining shows that the reader takes exactly the announced length and no more.
    EXPECT_EQ(r.remaining(), 0u) << c.what;
  }
}

TEST(ArchiveString, BadLengthsFailWithoutReadingPastTheEnd) {
  const Bytes cases[] = {
      {0x05, 0x61},                                                  // 8-bit text cut short
      {0xff, 0xfe, 0xff, 0x02, 0x41, 0x00, 0x42},                    // 16-bit text one byte short
      {0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xfe, 0xff, 0xff, 0x7f},  // 2^31 units announced, none there
      {0xff, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0x80, 0, 0, 0,
       0},  // above 0x7FFFFFFF
      {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
       0xff},        // 64-bit all ones
      {0xff, 0xfe},  // ends inside the marker
      {},
  };
  for (const Bytes& b : cases) {
    ArchiveReader r(b.data(), b.size());
    // Each must throw ArchiveError. The empty input shows that even the first length byte is
    // checked against the end.
    EXPECT_THROW(r.string(), ArchiveError) << ::testing::PrintToString(b);
  }
}

TEST(ArchiveString, WrittenTextsReadBackUnchanged) {
  // 300 units force the 16-bit length form. The explicit length 3 keeps the embedded NUL inside
  // the string.
  for (const std::u16string& s : {std::u16string(u"\u6eab\u5ea6 \u00b0C"),
                                  std::u16string(300, char16_t{0xDFFF}), std::u16string(u"a\0b", 3)}) {
    const Bytes b = written(s);
    ArchiveReader r(b.data(), b.size());
    EXPECT_EQ(r.string(), s);
  }
}

TEST(ArchiveCodePage, EveryByteMapsAndTheFiveGapsAreControls) {
  // No byte maps to U+FFFD.
  for (int b = 0; b < 256; ++b) EXPECT_NE(ansiToUtf16(static_cast<uint8_t>(b)), 0xFFFD);
  // The five bytes without a character map to the control code of the same value.
  for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(ansiToUtf16(b), char16_t{b});
  EXPECT_EQ(ansiToUtf16(0x80), 0x20AC);
  // 0x41 and 0xFF keep their value.
  EXPECT_EQ(ansiToUtf16(0x41), u'A');
  EXPECT_EQ(ansiToUtf16(0xFF), 0x00FF);
}

TEST(ArchiveArray, EmptyArraysAreAZeroCountAndStringArraysAddTheirTrailer) {
  ArchiveWriter w;
  w.uintArray({});
  w.floatArray({});
  w.doubleArray({});
  // Each empty numeric array is a 4-byte zero count, so three arrays give 12 zero bytes.
  EXPECT_EQ(w.bytes, Bytes(12, 0));
  ArchiveWriter ws;
  ws.stringArray({});
  // An empty string array writes a zero count, then its trailer: a zero display count and an empty
  // label prefix in the wide form.
  EXPECT_EQ(ws.bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xfe, 0xff, 0x00}));
}

TEST(ArchiveArray, CountFormFollowsClassAndVersion) {
  const Bytes c16 = {0x02, 0x00}, c32 = {0x02, 0, 0, 0}, cArchiveCount = {0x02, 0x00},
              cArchiveCountLong = {0xff, 0xff, 0x02, 0, 0, 0};
  const struct {
    Enc cls;
    uint32_t version;
    Bytes count;
  } cases[] = {
      {Enc::FloatArray, 0, c16},
      {Enc::FloatArray, 2999, c16},
      {Enc::FloatArray, 3000, c32},
      {Enc::DoubleArray, 2999, c16},
      {Enc::DoubleArray, 3000, c32},
      {Enc::UIntArray, 0, c32},
      {Enc::DWordArray, 6023, c16},
      {Enc::DWordArray, 6024, c32},
      {Enc::StringArray, 4022, c16},
      {Enc::StringArray, 4023, c32},
      {Enc::StringArray, 5999, c32},
      {Enc::StringArray, 6000, cArchiveCount},
      {Enc::StringArray, 6099, cArchiveCountLong},
      {Enc::StringArray, 6100, c32},
      {Enc::FloatArray, 0xFFFFFFFF, c32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << int(c.cls) << " version " << c.version);
    // Each payload holds two elements: 16 bytes of doubles or 8 bytes of 4-byte values. String
    // arrays get "x" and "y", then a display count of 5 and the prefix "P".
    Bytes b = c.count;
    if (c.cls == Enc::DoubleArray) {
      for (int i = 0; i < 16; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    } else if (c.cls == Enc::StringArray) {
      b = cat(b, {0x01, 'x', 0x01, 'y', 0x05, 0, 0, 0, 0x01, 'P'});
    } else {
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(i + 1));
    }
    ArchiveReader r(b.data(), b.size());
    // No header is read here, so the version that picks the count form is set by hand.
    r.version = c.version;
    Value v = emptyValue(c.cls);
    r.element(c.cls, v);
    EXPECT_EQ(r.remaining(), 0u);
    if (c.cls == Enc::StringArray) {
      const auto& a = std::get<StringArray>(v);
      EXPECT_EQ(a.items, (StringList{u"x", u"y"}));
      EXPECT_EQ(a.displayCount, 5);
      EXPECT_EQ(a.labelPrefix, u"P");
    } else if (c.cls == Enc::FloatArray) {
      EXPECT_EQ(std::get<std::vector<float>>(v).size(), 2u);
    } else if (c.cls == Enc::DoubleArray) {
      EXPECT_EQ(std::get<std::vector<double>>(v).size(), 2u);
    } else {
      // The payload bytes 1 to 8, read as two little-endian 32-bit values.
      EXPECT_EQ(std::get<std::vector<uint32_t>>(v), (std::vector<uint32_t>{0x04030201, 0x08070605}));
    }
  }
}

TEST(ArchiveArray, ImpossibleCountsFailBeforeAnythingIsAllocated) {
  const struct {
    Enc cls;
    Bytes bytes;
  } cases[] = {
      {Enc::UIntArray, {0xff, 0xff, 0xff, 0xff}},                   // negative
      {Enc::UIntArray, {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4}},       // 2^31 - 1 elements, 4 bytes there
      {Enc::DoubleArray, {0x02, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},  // one double short
      {Enc::FloatArray, {0x00, 0x00, 0x00, 0x80}},                  // INT_MIN
      {Enc::StringArray, {0x10, 0, 0, 0, 0x00, 0x00}},              // 16 strings, 2 bytes left
      {Enc::StringArray, {0x00, 0, 0, 0}},                          // trailer missing
  };
  for (const auto& c : cases) {
    ArchiveReader r(c.bytes.data(), c.bytes.size());
    // The current version makes every count 32-bit.
    r.version = kCurrentArchiveVersion;
    Value v = emptyValue(c.cls);
    // A count larger than the remaining bytes could hold must throw before any storage is taken.
    // Likewise 16 strings need at least 16 bytes, and a string array needs its trailer even when
    // its count is zero.
    EXPECT_THROW(r.element(c.cls, v), ArchiveError) << ::testing::PrintToString(c.bytes);
  }
}

TEST(ArchiveElement, OneByteSettingsTravelZeroExtendedAndReadBackTheirLowByte) {
  ArchiveWriter w;
  w.element(Enc::Byte, int32_t{0x1FF});
  // Only the low byte of 0x1FF is written, zero-extended to four bytes.
  EXPECT_EQ(w.bytes, (Bytes{0xff, 0, 0, 0}));
  const Bytes b = {0x01, 0x01, 0x00, 0x00};
  ArchiveReader r(b.data(), b.size());
  // Starting at 7 shows that the read overwrites the value with the low byte alone, 1, ignoring
  // the 0x01 in the next byte.
  Value v = int32_t{7};
  r.element(Enc::Byte, v);
  EXPECT_EQ(std::get<int32_t>(v), 1);
}

TEST(ArchiveElement, RecordsKeepTheirSizeAndCarriedBitsSurvive) {
  ArchiveWriter w;
  // Float and Double values are given as raw uint32/uint64 bit patterns and compared as integers
  // after the round trip.
  w.element(Enc::Rec18, Record{1, 2, 3});  // shorter than its record: padded with zeros
  w.element(Enc::Float, uint32_t{0x7fa00001});
  w.element(Enc::Double, uint64_t{0xfff0000000000123ull});
  // The record takes its full 18 bytes although only three were given.
  ASSERT_EQ(w.bytes.size(), 18u + 4 + 8);
  ArchiveReader r(w.bytes.data(), w.bytes.size());
  Value rec = emptyValue(Enc::Rec18), f = emptyValue(Enc::Float), d = emptyValue(Enc::Double);
  r.element(Enc::Rec18, rec);
  r.element(Enc::Float, f);
  r.element(Enc::Double, d);
  Record want(18, 0);
  want[0] = 1, want[1] = 2, want[2] = 3;
  EXPECT_EQ(std::get<Record>(rec), want);
  EXPECT_EQ(std::get<uint32_t>(f), 0x7fa00001u);
  EXPECT_EQ(std::get<uint64_t>(d), 0xfff0000000000123ull);
}

TEST(StringArrayLabels, BeyondTheStoredStringsThePrefixAndNumberStandIn) {
  StringArray a;
  a.items = {u"%RH", u"Temperature", u"td"};
  a.labelPrefix.assign(1, u'P');
  EXPECT_EQ(a.label(1), u"Temperature");
  // Past the three stored strings, the label is the prefix plus the 1-based number: index 3 gives
  // "P4".
  EXPECT_EQ(a.label(3), u"P4");
  a.labelPrefix.clear();
  // With no prefix, index 10 gives just "11".
  EXPECT_EQ(a.label(10), u"11");
  EXPECT_EQ(a.labelsInUse(), 3u);
  a.displayCount = 5;
  // A display count of 5 raises the labels in use above the three stored strings.
  EXPECT_EQ(a.labelsInUse(), 5u);
}
