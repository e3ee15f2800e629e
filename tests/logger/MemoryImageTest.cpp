// The memory image: the download's expected size, the set headers the decoder reads, and a golden
// image decoded down to its records.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include "DataSetRecords.h"
#include "ImageBuilder.h"
#include "LocaleFormats.h"
#include "MemoryImage.h"

namespace {

constexpr TDateTime kNow = 45500.25;  // stands in for a start time that is no date

ImageVerdict Decode(const Image& image, DecodedSets& sets) {
  return DecodeImageSets(image.data(), image.size(), kNow, sets);
}

// Each record is 4 bytes with the same raw readings, so a set's size depends only on `records`.
SetSpec Set(std::size_t records = 2) {
  SetSpec s;
  for (std::size_t i = 0; i < records; ++i) s.records.push_back(Record(500, 250));
  return s;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(MemoryImage, ExpectedSizeIsTheLastAddressPlusOneInWholeBlocks) {
  struct Case {
    uint32_t last;
    int size;
  } cases[] = {{0x0000FF, 256}, {0x000100, 320}, {0x00FFFF, 65536}, {0x0100FF, 65792}, {0x00013F, 320}};
  for (const Case& c : cases) {
    Image header(256, 0);
    PutLastAddress(header, c.last);
    EXPECT_EQ(ExpectedImageSize(header.data()), c.size) << std::hex << c.last;
  }
}

TEST(MemoryImage, SetCountMustLieBetweenOneAndFourThousand) {
  struct Case {
    int count;
    ImageVerdict verdict;
  } cases[] = {{0, ImageVerdict::SetCountOutOfRange},
               {1, ImageVerdict::Decoded},
               {4000, ImageVerdict::Decoded},
               {4001, ImageVerdict::SetCountOutOfRange}};
  for (const Case& c : cases) {
    // At most 4000 sets are built. For 4001 the header claims one more set than the image holds,
    // and the count check must reject it before any set is read.
    const Image image = BuildImage(std::vector<SetSpec>(std::min(c.count, 4000), Set(0)), c.count);
    DecodedSets sets;
    EXPECT_EQ(Decode(image, sets), c.verdict) << c.count;
    // On any verdict other than Decoded, the lists stay empty.
    EXPECT_EQ(sets.RecordCount.size(), c.verdict == ImageVerdict::Decoded ? std::size_t(c.count) : 0u);
  }
}

TEST(MemoryImage, SetHeadersGiveStartIntervalUnitAndPlace) {
  SetSpec a = Set(3);
  a.flags = 0x08;
  SetSpec b = Set(1);
  b.flags = 0x20;
  b.intervalMinutes = 0x99;
  b.intervalSeconds = 0x99;
  b.start = {0x24, 0x13, 0x01, 0x00, 0x00, 0x00};  // month 13
  SetSpec c = Set(0);
  c.start = {0x24, 0x02, 0x30, 0x12, 0x00, 0x00};  // 30 February
  const Image image = BuildImage({a, b, c});

  DecodedSets sets;
  ASSERT_EQ(Decode(image, sets), ImageVerdict::Decoded);
  // Flags 0x08 give 'F', while 0x20 and the default 0x00 give 'C'.
  EXPECT_EQ(sets.Unit, (std::vector<char>{'F', 'C', 'C'}));
  // The interval is read as BCD minutes and seconds: 0x99 0x99 gives 99*60+99 = 6039, and the
  // default 0x00 0x05 gives 5.
  EXPECT_EQ(sets.Interval, (std::vector<int>{5, 6039, 5}));
  EXPECT_EQ(sets.RecordCount, (std::vector<int>{3, 1, 0}));
  // Each set takes 14 header bytes, 4 per record and 2 trailing bytes. So 3 records span 256-283,
  // 1 record spans 284-303, and none spans 304-319, which means the end is start + 4n + 15.
  EXPECT_EQ(sets.StartOffset, (std::vector<int>{256, 284, 304}));
  EXPECT_EQ(sets.EndOffset, (std::vector<int>{283, 303, 319}));
  EXPECT_DOUBLE_EQ(sets.StartTime[0], EncodeDateTime(2024, 3, 15, 10, 30, 0));
  // A start that is no valid date, such as month 13 or 30 February, falls back to the time passed
  // in.
  EXPECT_EQ(sets.StartTime[1], kNow);
  EXPECT_EQ(sets.StartTime[2], kNow);
}

// The limit is bytes 12-13 of the header alone; byte 11 counts only for the download's size.
TEST(MemoryImage, ASetMustEndWithinTheHeadersLimitAndTheImage) {
  // Two 2-record sets take 24 bytes each, so the limit is 256 + 48 - 1 = 303.
  const Image fits = BuildImage({Set(), Set()});  // the header's limit is the last set's last byte
  struct Case {
    const char* what;
    Image image;
    ImageVerdict verdict;
  } cases[] = {
      {"ends at the limit", fits, ImageVerdict::Decoded},
      {"one byte beyond the limit",
       [&] {
         Image i = fits;
         // 302 is one byte short of the second set's last byte, so that set overruns the limit.
         PutLastAddress(i, 256 + 2 * 24 - 2);
         return i;
       }(),
       ImageVerdict::SetDoesNotFit},
      {"byte 11 set, limit from bytes 12-13",
       [&] {
         Image i = fits;
         i[11] = 0x01;
         return i;
       }(),
       ImageVerdict::Decoded},
      {"no set tag",
       [&] {
         Image i = fits;
         // 256 + 24 is where the second set's tag sits.
         i[256 + 24] = 0x5A;
         return i;
       }(),
       ImageVerdict::SetDoesNotFit},
      {"shorter than the set count", Image(10, 0), ImageVerdict::SetDoesNotFit},
      {"shorter than the header", Image(fits.begin(), fits.begin() + 200), ImageVerdict::SetDoesNotFit},
      {"set header cut off", Image(fits.begin(), fits.begin() + 256 + 24 + 10), ImageVerdict::SetDoesNotFit},
      {"records cut off (the limit claims more)", Image(fits.begin(), fits.begin() + 256 + 24 + 20),
       ImageVerdict::SetDoesNotFit},
      {"count out of range beats a short image", Image(12, 0), ImageVerdict::SetCountOutOfRange},
  };
  for (const Case& c : cases) {
    DecodedSets sets;
    EXPECT_EQ(Decode(c.image, sets), c.verdict) << c.what;
  }
}

// A golden image of three sets (°C with every kind of out-of-range value, °F with the longest
// interval, and one without records that starts in month 13), decoded set by set and record by
// record, against the listing kept beside it.
TEST(MemoryImage, GoldenImageDecodesToItsListing) {
  // Under the C locale the formatted readings, and so the listing, match on any machine.
  SetLocaleForTesting(QLocale::c());
  const QByteArray bytes = ReadFile(QStringLiteral(KV527_TEST_DATA "/memory/three-sets.REC"));
  ASSERT_FALSE(bytes.isEmpty());
  const auto* image = reinterpret_cast<const uint8_t*>(bytes.constData());
  DecodedSets sets;
  ASSERT_EQ(DecodeImageSets(image, bytes.size(), kNow, sets), ImageVerdict::Decoded);

  QString listing;
  QTextStream out(&listing);
  const auto when = [](TDateTime t) { return FormatDateTimeWith(QStringLiteral("yyyy-MM-dd HH:mm:ss"), t); };
  for (std::size_t i = 0; i < sets.RecordCount.size(); ++i) {
    out << "set " << i << " " << when(sets.StartTime[i]) << " every " << sets.Interval[i] << " s, "
        << sets.RecordCount[i] << " records in " << sets.Unit[i] << ", bytes " << sets.StartOffset[i] << "-"
        << sets.EndOffset[i] << "\n";
    const DecodedDataSet set =
        DecodeDataSet(image, bytes.size(), sets.StartOffset[i] + 14, sets.RecordCount[i], sets.StartTime[i],
                      sets.Interval[i], sets.Unit[i]);
    for (const DataSetRecord& r : set.Records)
      out << "  " << when(r.Time) << " " << ReadingText(r.RH, r.RHValid) << " "
          << ReadingText(r.Temperature, r.TemperatureValid) << " " << ReadingText(r.DewPoint, r.RHValid)
          << "\n";
    const DataSetExtremes& e = set.Extremes;
    for (const DataSetExtreme* x :
         {&e.RHMax, &e.RHMin, &e.TemperatureMax, &e.TemperatureMin, &e.DewPointMax, &e.DewPointMin})
      out << "  " << ExtremeText(*x).replace(QLatin1Char('\t'), QLatin1Char(' ')) << "\n";
  }
  out.flush();
  const QString expectedPath = QStringLiteral(KV527_TEST_DATA "/memory/three-sets.txt");
  // With this variable set, the listing first overwrites the expected file, so the comparison that
  // follows only confirms the refresh.
  if (qEnvironmentVariableIsSet("KV527_WRITE_GOLDEN")) {
    QFile file(expectedPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(listing.toUtf8());
  }
  EXPECT_EQ(listing.toStdString(), ReadFile(expectedPath).toStdString());
  RestoreSystemLocale();
}
