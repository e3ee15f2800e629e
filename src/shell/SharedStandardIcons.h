#pragma once
// The application's style, with each of Qt's standard pictures decoded once.
//
// The title-bar buttons and system menu of every MDI window, the menu bar's overflow button and
// the dialogs' buttons are PNG files that Qt's styles decode again for every widget that asks
// for them: each MDI window alone asks for a dozen. Asked without a style option, the picture
// depends on nothing but its kind, so the first decoding serves every later request.
#include <QHash>
#include <QIcon>
#include <QProxyStyle>

class SharedStandardIcons final : public QProxyStyle {
 public:
  // Over the application's default style.
  SharedStandardIcons() = default;

  QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;

 private:
  mutable QHash<int, QIcon> icons_;
};
