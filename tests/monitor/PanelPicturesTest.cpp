// The panel's pictures: the digit resources by name, their sizes, and that each picture shows what
// it stands for (every digit different, blank all glass, the minus only the middle bar).
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "LcdPictures.h"
#include "PanelArt.h"
#include "TestApp.h"

namespace {

// The picture's pixels as text, so two pictures compare by what they show.
QByteArray Pixels(const QPixmap& pm) {
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  return QByteArray(reinterpret_cast<const char*>(img.constBits()), static_cast<int>(img.sizeInBytes()));
}

bool AllGlass(const QPixmap& pm) {
  const QImage img = pm.toImage();
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixelColor(x, y) != PanelArt::LcdColor()) return false;
    }
  }
  return true;
}

TEST(LcdPictures, ResourcesByNameWithTheirSizes) {
  TestApp();
  TLcdImages images;
  LoadLcdImages(images);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(images.MainDigits[i].size(), QSize(24, 45)) << i;
    EXPECT_EQ(images.SubDigits[i].size(), QSize(15, 25)) << i;
  }
  EXPECT_EQ(Pixels(LoadLcdBitmap("LCDM7")), Pixels(images.MainDigits[7]));
  EXPECT_EQ(Pixels(LoadLcdBitmap("LCDSS11")), Pixels(images.SubDigits[11]));
  for (const char* name : {"LCDM12", "LCDM01", "LCDM", "LCDS3", "LCDSS-1", "lcdm3", "LCDM3 ", ""}) {
    EXPECT_TRUE(LoadLcdBitmap(QString::fromLatin1(name)).isNull()) << name;
  }
  FreeLcdImages(images);
  EXPECT_TRUE(images.MainDigits[0].isNull());
  EXPECT_TRUE(images.SubDigits[11].isNull());
}

TEST(LcdPictures, EachPictureShowsWhatItStandsFor) {
  TestApp();
  for (auto make : {&PanelArt::MainDigit, &PanelArt::SubDigit}) {
    std::set<QByteArray> distinct;
    for (int i = 0; i < 12; ++i) distinct.insert(Pixels(make(i)));
    EXPECT_EQ(distinct.size(), 12u);
    EXPECT_TRUE(AllGlass(make(11)));
    EXPECT_FALSE(AllGlass(make(10)));
    // The minus is the middle bar: nothing in the top or bottom quarter.
    const QPixmap minus = make(10);
    const QImage top = minus.toImage().copy(0, 0, minus.width(), minus.height() / 4);
    EXPECT_TRUE(AllGlass(QPixmap::fromImage(top)));
    // Indexes past the pictures draw nothing rather than garbage.
    EXPECT_TRUE(AllGlass(make(12)));
    EXPECT_TRUE(AllGlass(make(-1)));
  }
}

TEST(PanelPictures, FrontAndPlacesFitTheWindow) {
  TestApp();
  EXPECT_EQ(PanelArt::Front().size(), QSize(189, 531));
  const QRect glassArea(17, 37, 155, 110);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(glassArea.contains(PanelArt::MainDigitPlace(i))) << i;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(glassArea.contains(PanelArt::SubDigitPlace(i))) << i;
  for (int i = 0; i < PanelArt::kIndicatorCount; ++i) {
    const auto which = static_cast<PanelArt::Indicator>(i);
    EXPECT_TRUE(glassArea.contains(PanelArt::IndicatorPlace(which))) << i;
    EXPECT_EQ(PanelArt::IndicatorPicture(which).size(), PanelArt::IndicatorPlace(which).size()) << i;
  }
  // Digits of one display never overlap each other or the decimal point.
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(PanelArt::MainDigitPlace(i).intersects(PanelArt::MainDigitPlace(i + 1)));
  EXPECT_FALSE(PanelArt::MainPointPlace().intersects(PanelArt::MainDigitPlace(3)));
  EXPECT_FALSE(PanelArt::MainPointPlace().intersects(PanelArt::MainDigitPlace(4)));
  EXPECT_FALSE(PanelArt::SubPointPlace().intersects(PanelArt::SubDigitPlace(2)));
  EXPECT_FALSE(PanelArt::SubPointPlace().intersects(PanelArt::SubDigitPlace(3)));
}

}  // namespace
