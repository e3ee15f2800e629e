#include <gtest/gtest.h>

#include <QFile>
#include <QTextCodec>

#include "DateTime.h"
#include "LocaleFormats.h"
#include "NumberFormat.h"
#include "TextFiles.h"

namespace {
QByteArray ReadGolden(const char* name) {
  QFile file(QStringLiteral(KV527_TEST_DATA "/text/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

using Fields = std::vector<std::string>;

// The rows' fields, without the empty ones at the end, so a table of cases reads at a glance.
std::vector<Fields> Trimmed(const std::vector<TextRow>& rows) {
  std::vector<Fields> out;
  for (const TextRow& row : rows) {
    Fields fields;
    for (const QString& f : row) fields.push_back(f.toStdString());
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    out.push_back(fields);
  }
  return out;
}

// The files are UTF-8 whatever locale the tests run under.
class TextFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
  }
  void TearDown() override { QTextCodec::setCodecForLocale(previous_); }

 private:
  QTextCodec* previous_ = nullptr;
};

const std::vector<TextRow> kListRows = {
    {"2024/03/01", "10:00:00", "45.6", "21.3", "9.1", "C"},
    {"2024/03/01", "10:00:02", "OL", "-3.2", "OL", "C"},
    {"2024/03/01", QStringLiteral("上午 10:00:04"), "100.0", "220.0", "999.9", QStringLiteral("°F")},
};
}  // namespace

TEST_F(TextFiles, SeparatorComesFromTheFileNamesOwnExtension) {
  const struct {
    const char* name;
    char separator;
  } cases[] = {
      {"/data/a.csv", ','},    {"/data/A.CSV", ','}, {"/data/b.Csv", ','},   {"/data/a.txt", '\t'},
      {"/da.csv/x.txt", '\t'}, {"/a.b/x.txt", '\t'}, {"/a.csv/noext", '\t'}, {"x.csv.txt", '\t'},
      {"x.txt.csv", ','},      {"csv", '\t'},        {".csv", ','},          {"", '\t'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeparatorForFileName(QString::fromUtf8(c.name)), QChar(c.separator)) << c.name;
}

// Rows written out match the golden files byte for byte, in both separators, and read back as
// they were: the non-ASCII texts included.
TEST_F(TextFiles, RowsWriteAsTheGoldenFilesAndReadBack) {
  for (const auto& [name, separator] : {std::pair{"list_rows.txt", '\t'}, std::pair{"list_rows.csv", ','}}) {
    QString text;
    for (const TextRow& row : kListRows) AppendTextLine(text, row.data(), 6, QLatin1Char(separator));
    const QByteArray golden = ReadGolden(name);
    EXPECT_EQ(EncodeText(text), golden) << name;
    const TextImport back = ReadTextRows(golden, QLatin1Char(separator), 100);
    EXPECT_EQ(Trimmed(back.Rows), Trimmed(kListRows)) << name;
    EXPECT_FALSE(back.Full);
  }
}

TEST_F(TextFiles, EmptyFieldsStillEachGetTheirSeparator) {
  QString text;
  const TextRow empty{};
  AppendTextLine(text, empty.data(), 6, QLatin1Char('\t'));
  EXPECT_EQ(text, QStringLiteral("\t\t\t\t\t\t\r\n"));
}

TEST_F(TextFiles, GraphPointsCarryTheLocalesFormatsAndTheNullValue) {
  SetLocaleForTesting(QLocale(QLocale::German, QLocale::Germany));
  QString text;
  AppendGraphPointLine(text, EncodeDateTime(2024, 3, 1, 14, 5, 9), {45.64, -3.25, 999.9}, QStringLiteral("C"),
                       QLatin1Char('\t'));
  RestoreSystemLocale();
  const QStringList fields = text.split(QLatin1Char('\t'));
  ASSERT_EQ(fields.size(), 7) << text.toStdString();
  EXPECT_EQ(fields[0], QStringLiteral("01.03.24"));
  EXPECT_EQ(fields[1], QStringLiteral("14:05:09"));
  EXPECT_EQ(fields.mid(2, 4), (QStringList{"45,6", "-3,3", "999,9", "C"}));
  EXPECT_EQ(fields[6], QStringLiteral("\r\n"));
}

// The reader's edges as real files bring them, from one golden file: LF and CR LF, more than six
// fields, text after the last separator, a CR inside a field, a header line (a data row like any
// other), and the empty line after which nothing is read.
TEST_F(TextFiles, ImportKeepsFieldTextsAndStopsAtTheFirstLineWithoutSeparator) {
  const TextImport read = ReadTextRows(ReadGolden("import_edges.txt"), QLatin1Char('\t'), 100);
  EXPECT_EQ(Trimmed(read.Rows),
            (std::vector<Fields>{
                {"NO", "DATE"}, {"1", "2", "3", "4", "5", "6"}, {"a", "b", "c"}, {"x\ry", "", "z"}, {}}));
  EXPECT_FALSE(read.Full);
}

TEST_F(TextFiles, ImportLinesEndsAndLimits) {
  const std::string x170(170, 'x'), b176(176, 'b'), p176(176, 'p');
  std::string cjk178;
  for (int i = 0; i < 178; ++i) cjk178 += "\xE4\xB8\x8A";
  const std::string pair = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
  const struct {
    const char* what;
    std::string text;
    char separator;
    int maxRows;
    std::vector<Fields> rows;
    bool full;
  } cases[] = {
      {"no line end at the end", "a\tb\t\r\nc\td", '\t', 10, {{"a", "b"}, {"c"}}, false},
      {"a tab file named .csv stops at once", "a\tb\t\r\nc\td\t\r\n", ',', 10, {}, false},
      {"an empty file", "", '\t', 10, {}, false},
      {"a lone CR at the end is text", "a\tb\r", '\t', 10, {{"a"}}, false},
      {"179 characters and the line end: the next line is read",
       x170 + "\t12345678\r\nn\t",
       '\t',
       10,
       {{x170}, {"n"}},
       false},
      {"a longer line: its first 179 characters, then nothing more",
       "a\t" + b176 + "\tccc\t\r\nn\t",
       '\t',
       10,
       {{"a", b176}},
       false},
      {"a separator as 180th character is cut off", "a\t" + b176 + "b\t\r\nn\t", '\t', 10, {{"a"}}, false},
      {"characters, not bytes, are counted", cjk178 + "\t\r\nn\t", '\t', 10, {{cjk178}, {"n"}}, false},
      {"a surrogate pair is one character", p176 + "\t" + pair + "\tq\t", '\t', 10, {{p176, pair}}, false},
      {"rows stop at the maximum while lines go on", "1\t\r\n2\t\r\n3\t\r\n", '\t', 2, {{"1"}, {"2"}}, true},
      {"as many lines as rows is not full", "1\t\r\n2\t\r\n\r\n3\t\r\n", '\t', 2, {{"1"}, {"2"}}, false},
  };
  for (const auto& c : cases) {
    const QByteArray bytes = QByteArray::fromStdString(c.text);
    const TextImport whole = ReadTextRows(bytes, QLatin1Char(c.separator), c.maxRows);
    EXPECT_EQ(Trimmed(whole.Rows), c.rows) << c.what;
    EXPECT_EQ(whole.Full, c.full) << c.what;
    // Fed a byte at a time (cutting CR LF and UTF-8 sequences apart) it reads the same.
    TextRowReader reader(QLatin1Char(c.separator), c.maxRows);
    for (char b : bytes) reader.Feed(&b, 1);
    reader.Finish();
    EXPECT_EQ(Trimmed(reader.Rows()), c.rows) << c.what << " (byte by byte)";
  }
}

// Lines of plain ASCII bytes go to the rows without decoding, where the locale's encoding reads
// them as themselves; in an encoding where ASCII escapes switch character sets they must be
// decoded like every other line, and lines with other bytes always are.
TEST_F(TextFiles, ImportReadsEveryLocaleEncodingAsItsCodecDoes) {
  const struct {
    const char* codec;
    std::string text;
    std::vector<Fields> rows;
  } cases[] = {
      {"ISO-8859-15", "21\xB0\tb\t\r\nx\ty\t\r\n", {{"21°", "b"}, {"x", "y"}}},
      {"ISO-2022-JP", "\x1B$B$\"\x1B(B\tq\t\r\nplain\tp\t\r\n", {{"あ", "q"}, {"plain", "p"}}},
      {"Shift_JIS", "\x82\xA0\t\x83\x41\t\r\nA\tB\t", {{"あ", "ア"}, {"A", "B"}}},
      {"UTF-8", "caf\xC3\xA9\t\xFF\t\r\n", {{"café", "\xEF\xBF\xBD"}}},
  };
  for (const auto& c : cases) {
    QTextCodec* codec = QTextCodec::codecForName(c.codec);
    ASSERT_NE(codec, nullptr) << c.codec;
    QTextCodec::setCodecForLocale(codec);
    const QByteArray bytes = QByteArray::fromStdString(c.text);
    EXPECT_EQ(Trimmed(ReadTextRows(bytes, QLatin1Char('\t'), 10).Rows), c.rows) << c.codec;
    TextRowReader reader(QLatin1Char('\t'), 10);
    for (char b : bytes) reader.Feed(&b, 1);
    reader.Finish();
    EXPECT_EQ(Trimmed(reader.Rows()), c.rows) << c.codec << " (byte by byte)";
  }
}
