#pragma once
// Tests of what depends on the user's locale: a locale of the test's choosing in place of the
// system's, and the message a failing conversion raises.
#include <gtest/gtest.h>

#include <QLocale>
#include <QString>
#include <string>

#include "Errors.h"
#include "LocaleFormats.h"

// The locale given, for the life of the object; then the system's again.
class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& locale) { SetLocaleForTesting(locale); }
  explicit ScopedLocale(const char* name) : ScopedLocale(QLocale(QString::fromLatin1(name))) {}
  ~ScopedLocale() { RestoreSystemLocale(); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
};

// A fixture whose tests choose their locales as they go (SetLocaleForTesting); every test leaves
// the system's one behind.
class LocaleChoosingTest : public ::testing::Test {
 protected:
  void TearDown() override { RestoreSystemLocale(); }
};

// What a conversion's EConvertError says, or "no error".
template <typename Conversion>
std::string ConversionMessage(Conversion conversion) {
  try {
    conversion();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "no error";
}
