// Zooming by dragging, the scroll bars of a zoomed chart, and clicks on the chart.
#include <qwt_plot.h>

#include <QEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "Errors.h"
#include "PESGraph.h"

namespace {
bool Finite(double v) { return std::isfinite(v); }
}  // namespace

// ---- Zoom ----------------------------------------------------------------------------------------------

PESGraph::ZoomView PESGraph::CurrentZoom() const {
  // Only the first Y axis's zoom is read and written here.
  return {state_.ZoomMode(), state_.ZoomMinX(), state_.ZoomMaxX(), state_.ZoomMinY(0), state_.ZoomMaxY(0)};
}

void PESGraph::SetZoom(const ZoomView& view) {
  state_.setZoomMode(view.mode);
  state_.setZoomMinX(view.minX);
  state_.setZoomMaxX(view.maxX);
  state_.setZoomMinY(0, view.minY);
  state_.setZoomMaxY(0, view.maxY);
}

void PESGraph::ZoomIn(const QRectF& range) {
  const int allow = state_.AllowZooming();
  if (allow == sgNoZooming) return;
  // Normalized, so the drag direction does not matter.
  const QRectF r = range.normalized();
  if (!Finite(r.left()) || !Finite(r.right()) || !Finite(r.top()) || !Finite(r.bottom())) return;
  // What shows now: a horizontal zoom keeps it in Y, a vertical one in X.
  const QwtInterval xShown = plot_->axisInterval(QwtPlot::xBottom).normalized();
  const QwtInterval yShown = plot_->axisInterval(QwtPlot::yLeft).normalized();
  ZoomView next{1, r.left(), r.right(), r.top(), r.bottom()};
  // A vertical-only zoom keeps the X shown now, a horizontal-only one the Y. Shown X goes back
  // through ChartX because the state holds chart X.
  if (allow == sgVertZooming) {
    next.minX = ChartX(xShown.minValue());
    next.maxX = ChartX(xShown.maxValue());
  }
  if (allow == sgHorzZooming) {
    next.minY = yShown.minValue();
    next.maxY = yShown.maxValue();
  }
  // A zero-width axis cannot be drawn, so such a zoom is dropped.
  if (next.minX == next.maxX || next.minY == next.maxY) return;
  SetZoom(next);
  ResetImage();
  InvalidateImage();
  emit OnZoomIn();
}

// Back to the whole chart in one step, however many zooms came before: the program disables its
// Undo Zoom after one use, so a step back to an earlier zoom would leave the chart zoomed for good.
void PESGraph::UndoZoom() {
  // Only the mode is cleared; ApplyScales ignores the stored zoom limits while it is 0.
  state_.setZoomMode(0);
  ResetImage();
  InvalidateImage();
}

void PESGraph::UpdateScrollBars() {
  // Blocks ScrollTo while the values below are being set.
  updatingScrollBars_ = true;
  const bool zoomed = state_.ZoomMode() != 0;
  const QwtInterval xShown = plot_->axisInterval(QwtPlot::xBottom).normalized();
  const QwtInterval yShown = plot_->axisInterval(QwtPlot::yLeft).normalized();
  auto place = [&](QScrollBar* bar, bool allowed, double fullMin, double fullMax, double shownMin,
                   double shownMax) {
    const double full = fullMax - fullMin, shown = shownMax - shownMin;
    const bool show =
        zoomed && allowed && full > 0 && shown < full && shownMin >= fullMin && shownMax <= fullMax;
    bar->setVisible(show);
    if (!show) return;
    // With a full range of 0..100 and 20..45 shown, the page is 250, the range 0..750 and the
    // value 200.
    const int page = std::max(1, static_cast<int>(1000 * shown / full));
    bar->setRange(0, 1000 - page);
    bar->setPageStep(page);
    bar->setValue(static_cast<int>(std::lround((shownMin - fullMin) / full * 1000)));
  };
  place(horzScroll_, state_.ScrollingHorzZoom() != 0, fullRange_.left(), fullRange_.right(),
        xShown.minValue(), xShown.maxValue());
  // The vertical bar runs top to bottom while values rise bottom to top.
  place(vertScroll_, state_.ScrollingVertZoom() != 0, -fullRange_.bottom(), -fullRange_.top(),
        -yShown.maxValue(), -yShown.minValue());
  updatingScrollBars_ = false;
}

void PESGraph::ScrollTo() {
  if (updatingScrollBars_ || state_.ZoomMode() == 0) return;
  ZoomView view = CurrentZoom();
  if (horzScroll_->isVisible()) {
    const double width = std::fabs(PlotX(view.maxX) - PlotX(view.minX));
    // Value 200 over a full range of 0..100 puts the left edge at 20; the zoom's width is kept.
    const double left = fullRange_.left() + fullRange_.width() * horzScroll_->value() / 1000.0;
    view.minX = ChartX(left);
    view.maxX = ChartX(left + width);
  }
  if (vertScroll_->isVisible()) {
    const double height = std::fabs(view.maxY - view.minY);
    // The top is measured down from the highest value, the mirror of the bar's negated range.
    const double top = fullRange_.bottom() - fullRange_.height() * vertScroll_->value() / 1000.0;
    view.minY = top - height;
    view.maxY = top;
  }
  SetZoom(view);
  ResetImage();
  InvalidateImage();
}

// ---- Mouse -----------------------------------------------------------------------------------------------

bool PESGraph::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
    return QWidget::eventFilter(watched, event);
  auto* mouse = static_cast<QMouseEvent*>(event);
  QWidget* canvas = plot_->canvas();
  // Only a left release counts on the scales, title or legend.
  if (watched != canvas) {
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
      Guarded([this] { emit OnClick(); });
    return QWidget::eventFilter(watched, event);
  }
  const int allow = state_.AllowZooming();
  switch (type) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) {
        pressed_ = true;
        dragging_ = false;
        pressPos_ = mouse->pos();
      }
      break;
    case QEvent::MouseMove:
      // The drag starts only past 3 pixels, so a small jitter during a click still counts as a
      // click.
      if (pressed_ && allow != sgNoZooming && (mouse->pos() - pressPos_).manhattanLength() > 3) {
        dragging_ = true;
        QRect r = QRect(pressPos_, mouse->pos()).normalized();
        const QRect c = canvas->contentsRect();
        // A one-axis zoom stretches the band across the whole canvas on the other axis.
        if (allow == sgHorzZooming) r = QRect(r.left(), c.top(), r.width(), c.height());
        if (allow == sgVertZooming) r = QRect(c.left(), r.top(), c.width(), r.height());
        rubberBand_->setGeometry(r);
        rubberBand_->show();
      }
      break;
    case QEvent::MouseButtonRelease:
      if (mouse->button() != Qt::LeftButton || !pressed_) break;
      pressed_ = false;
      rubberBand_->hide();
      if (dragging_) {
        dragging_ = false;
        const QPoint a = pressPos_, b = mouse->pos();
        Guarded([&] {
          // Canvas maps turn the pixel corners into plot values, and ChartX turns them into the
          // chart X that ZoomIn expects.
          const QwtScaleMap xMap = plot_->canvasMap(QwtPlot::xBottom);
          const QwtScaleMap yMap = plot_->canvasMap(QwtPlot::yLeft);
          ZoomIn(QRectF(QPointF(ChartX(xMap.invTransform(a.x())), yMap.invTransform(a.y())),
                        QPointF(ChartX(xMap.invTransform(b.x())), yMap.invTransform(b.y()))));
        });
      } else {
        Guarded([this] { emit OnClick(); });
      }
      break;
    default:
      break;
  }
  // Events are passed on, never consumed, so the canvas and the picker still receive them.
  return QWidget::eventFilter(watched, event);
}
