#pragma once
// Helpers of the chart tests: a program folder of their own (where the chart template lives),
// pictures of a chart, acting on a modal dialog, and a main window side for graph windows.
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "ChartSetup.h"
#include "Errors.h"
#include "ModalDialogs.h"
#include "PESGraph.h"
#include "SystemServices.h"
#include "TestApp.h"

// The program folder in a temporary folder for the life of the object.
struct TempProgramFolder {
  TempProgramFolder() { SetProgramFolderForTesting(dir.path()); }
  ~TempProgramFolder() { SetProgramFolderForTesting(QString()); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

// Runs `command`; true when it opened a modal dialog (which is then rejected).
inline bool OpensModal(const std::function<void()>& command) {
  bool opened = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&opened] {
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = true;
      modal->reject();
    }
  });
  poll.start(10);
  command();
  return opened;
}

template <class T>
T* Child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QLatin1String(name));
}

// The chart as it shows on screen.
inline QImage Picture(PESGraph& chart) {
  return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a chart value lands in the chart's picture.
inline QPoint PixelOf(PESGraph& chart, double chartX, double y) {
  QwtPlot* plot = chart.Plot();
  const QPoint inCanvas(qRound(plot->transform(QwtPlot::xBottom, chart.PlotX(chartX))),
                        qRound(plot->transform(QwtPlot::yLeft, y)));
  return plot->canvas()->mapTo(&chart, inCanvas);
}

// Pixels in `area` that show `color` laid over the white graph with at least 40 % cover: thin lines
// are smoothed, so a line between two pixel rows shows as two rows of a lighter tint.
inline int CountTinted(const QImage& image, const QRect& area, const QColor& color) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  const int k[3] = {color.red(), color.green(), color.blue()};
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int v[3] = {c.red(), c.green(), c.blue()};
      // The cover from the channel the colour darkens most, then every channel must agree with it.
      int widest = 0;
      for (int i = 1; i < 3; ++i)
        if (255 - k[i] > 255 - k[widest]) widest = i;
      if (k[widest] == 255) continue;
      const double cover = (255.0 - v[widest]) / (255.0 - k[widest]);
      bool agrees = cover >= 0.4 && cover <= 1.1;
      for (int i = 0; i < 3 && agrees; ++i) agrees = std::abs(255 - cover * (255 - k[i]) - v[i]) <= 30;
      if (agrees) ++n;
    }
  }
  return n;
}
