// The private home of the shell's tests: Qt's own user settings (where its file dialogs keep their
// history) go into the home in force, so no test sees another's and none is left behind.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include "TestApp.h"
#include "TestHome.h"

TEST(TestHome, EachHomeHoldsQtsOwnUserSettingsAndLeavesNothingBehind) {
  TestApp();
  QString first, second;
  {
    TestHome home;
    first = home.Path();
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).setValue(QStringLiteral("probe"), 1);
  }
  {
    TestHome home;
    second = home.Path();
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_FALSE(settings.contains(QStringLiteral("probe"))) << "the first home's settings are gone with it";
    settings.setValue(QStringLiteral("probe"), 2);
    settings.sync();
    const QString file = home.Path(QStringLiteral(".config/QtProject.conf"));
    EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(first)) << first.toStdString();
  EXPECT_FALSE(QFileInfo::exists(second)) << second.toStdString();
}
