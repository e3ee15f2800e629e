#include "StoredPlainText.h"

#include <qwt_text_engine.h>

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {
class StoredPlainTextEngine : public QwtPlainTextEngine {
 public:
  void draw(QPainter* painter, const QRectF& rect, int flags, const QString& text) const override {
    if (!Storable(painter, flags, text)) {
      QwtPlainTextEngine::draw(painter, rect, flags, text);
      return;
    }
    if (painter->pen().style() == Qt::NoPen) return;
    const Laid& laid = Lay(painter->font(), painter->layoutDirection(), flags, rect.size(), text);
    // Placed and clipped as QPainter::drawText places a text laid out at the top left.
    double yoff = 0, xoff = 0;
    const QTransform& transform = painter->transform();
    const bool rounded = transform.type() <= QTransform::TxScale;
    if (flags & Qt::AlignBottom) {
      yoff = rect.height() - laid.height;
    } else if (flags & Qt::AlignVCenter) {
      yoff = (rect.height() - laid.height) / 2;
      if (rounded && transform.m22() != 0) yoff = -qRound(-yoff * transform.m22()) / transform.m22();
    }
    if (flags & Qt::AlignRight) {
      xoff = rect.width() - laid.width;
    } else if (flags & Qt::AlignHCenter) {
      xoff = (rect.width() - laid.width) / 2;
      if (rounded && transform.m11() != 0) xoff = qRound(xoff * transform.m11()) / transform.m11();
    }
    const bool clip = !(flags & Qt::TextDontClip) &&
                      !rect.contains(QRectF(rect.x() + xoff, rect.y() + yoff, laid.width, laid.height));
    if (clip) {
      painter->save();
      painter->setClipRect(rect, Qt::IntersectClip);
    }
    for (int i = 0; i < laid.layout->lineCount(); ++i) {
      const QTextLine line = laid.layout->lineAt(i);
      const double advance = line.horizontalAdvance();
      xoff = 0;
      if (flags & Qt::AlignRight)
        xoff = rect.width() - advance;
      else if (flags & Qt::AlignHCenter)
        xoff = (rect.width() - advance) / 2;
      line.draw(painter, QPointF(rect.x() + xoff, rect.y() + yoff));
    }
    if (clip) painter->restore();
  }

  // Qwt's engine measures them for every label placed or drawn; they depend on the font alone.
  void textMargins(const QFont& font, const QString& text, double& left, double& right, double& top,
                   double& bottom) const override {
    // A font given in pixels measures the same on every device.
    if (font.pixelSize() < 0) {
      QwtPlainTextEngine::textMargins(font, text, left, right, top, bottom);
      return;
    }
    for (const Margins& m : margins_)
      if (m.font == font) {
        left = m.left, right = m.right, top = m.top, bottom = m.bottom;
        return;
      }
    QwtPlainTextEngine::textMargins(font, text, left, right, top, bottom);
    if (margins_.size() >= 8) margins_.erase(margins_.begin());
    margins_.push_back(Margins{font, left, right, top, bottom});
  }

 private:
  // What the lines above draw as drawText does: on the screen, a text that reads left to right,
  // wrapped at words or not, in a font given in pixels without lines through or under it, with no
  // tabs, mnemonics, length variants or spaces at a line's end. What else comes (a printed page
  // too) goes to Qwt's engine.
  static bool Storable(const QPainter* painter, int flags, const QString& text) {
    const int handled = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVertical_Mask |
                        Qt::TextDontClip | Qt::TextWordWrap | Qt::TextExpandTabs;
    if ((flags & ~handled) || painter->layoutDirection() == Qt::RightToLeft || text.isRightToLeft())
      return false;
    if (!painter->paintEngine() || painter->paintEngine()->type() != QPaintEngine::Raster) return false;
    const QFont& font = painter->font();
    if (font.pixelSize() < 0 || font.underline() || font.overline() || font.strikeOut()) return false;
    if (text.isEmpty()) return false;
    QChar previous;
    for (const QChar c : text) {
      if (c == QLatin1Char('\r') || c == QLatin1Char('\t') || c == QLatin1Char('&') || c.unicode() == 0x9c)
        return false;
      if (c == QLatin1Char('\n') && previous.isSpace()) return false;
      previous = c;
    }
    return !previous.isSpace();
  }

  struct Laid {
    QFont font;
    Qt::LayoutDirection direction;
    int flags;
    QSizeF rect;
    std::unique_ptr<QTextLayout> layout;
    double width = 0, height = 0;
  };

  // The text laid out as QPainter::drawText lays it out for a rectangle of that size.
  const Laid& Lay(const QFont& font, Qt::LayoutDirection direction, int flags, QSizeF rect,
                  const QString& text) const {
    const bool wrapped = flags & Qt::TextWordWrap;
    // Only wrapped lines depend on the width.
    if (!wrapped) rect.setWidth(0);
    const auto found = laid_.find(text);
    if (found != laid_.end()) {
      const Laid& laid = found->second;
      if (laid.flags == flags && laid.direction == direction && laid.rect == rect && laid.font == font)
        return laid;
    }
    // The labels of a few scales: when a moving scale has gone through many, they start again.
    if (laid_.size() >= 512) laid_.clear();
    QString lines = text;
    std::replace(lines.begin(), lines.end(), QChar(QLatin1Char('\n')), QChar(QChar::LineSeparator));
    Laid entry{font, direction, flags, rect, std::make_unique<QTextLayout>(lines, font), 0, 0};
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    QTextLayout& layout = *entry.layout;
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const QFontMetricsF metrics(font);
    const double leading = metrics.leading();
    double height = -leading, width = 0;
    layout.beginLayout();
    for (;;) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(wrapped ? std::max(0.0, rect.width()) : 0x01000000);
      height += leading;
      line.setPosition(QPointF(0, height));
      height += line.height();
      width = std::max(width, line.naturalTextWidth());
      if (!(flags & Qt::TextDontClip) && height >= rect.height()) break;
    }
    layout.endLayout();
    entry.width = width;
    entry.height = height;
    return laid_.insert_or_assign(text, std::move(entry)).first->second;
  }

  struct Margins {
    QFont font;
    double left, right, top, bottom;
  };
  mutable std::vector<Margins> margins_;

  struct Hash {
    size_t operator()(const QString& s) const { return qHash(s); }
  };
  mutable std::unordered_map<QString, Laid, Hash> laid_;
};
}  // namespace

QwtText StoredIfPlain(QwtText text) {
  if (QwtText::textEngine(text.text()) == QwtText::textEngine(text.text(), QwtText::PlainText))
    text.setText(text.text(), StoredPlainTextFormat());
  return text;
}

QwtText::TextFormat StoredPlainTextFormat() {
  static const QwtText::TextFormat format = [] {
    const auto f = static_cast<QwtText::TextFormat>(QwtText::OtherFormat + 2);
    // Qwt owns its engines from here on.
    QwtText::setTextEngine(f, new StoredPlainTextEngine);
    return f;
  }();
  return format;
}
