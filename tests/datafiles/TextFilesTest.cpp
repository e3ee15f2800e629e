#include <gtest/gtest.h>

#include "TextFiles.h"

TEST(TextFiles, SeparatorComesFromTheFileNamesOwnExtension) {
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
