#pragma once
// Stands in for the desktop's handler of file URLs for the life of this object: what the program
// asks the desktop to open is recorded instead of being opened.
#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class RecordedUrls : public QObject {
  Q_OBJECT
 public:
  RecordedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~RecordedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  RecordedUrls(const RecordedUrls&) = delete;
  RecordedUrls& operator=(const RecordedUrls&) = delete;

  QList<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls << url; }
};
