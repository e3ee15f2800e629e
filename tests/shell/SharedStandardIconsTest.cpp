// The program's style: Qt's standard pictures decoded once and shared, the look otherwise that of
// the style it stands over.
#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QStyleOption>
#include <memory>

#include "SharedStandardIcons.h"
#include "TestApp.h"

TEST(SharedStandardIcons, DecodesEachPictureOnceAndKeepsTheLook) {
  TestApp();
  SharedStandardIcons style;
  const std::unique_ptr<QStyle> plain(QStyleFactory::create(style.baseStyle()->objectName()));
  ASSERT_TRUE(plain);

  for (auto which :
       {QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarMenuButton, QStyle::SP_DialogOkButton}) {
    SCOPED_TRACE(which);
    const QIcon first = style.standardIcon(which);
    const QIcon again = style.standardIcon(which);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.cacheKey(), again.cacheKey());
    EXPECT_EQ(first.availableSizes(), plain->standardIcon(which).availableSizes());
    EXPECT_EQ(first.pixmap(16).toImage(), plain->standardIcon(which).pixmap(16).toImage());
  }
  // A picture asked for with an option is the style's own answer to that option, not the shared one.
  QStyleOption rightToLeft;
  rightToLeft.direction = Qt::RightToLeft;
  EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft).cacheKey(),
            style.standardIcon(QStyle::SP_ArrowBack).cacheKey());
  EXPECT_EQ(style.standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage(),
            plain->standardIcon(QStyle::SP_ArrowBack, &rightToLeft).pixmap(16).toImage());
  EXPECT_EQ(style.standardPalette(), plain->standardPalette());
}
