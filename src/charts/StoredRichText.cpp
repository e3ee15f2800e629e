#include "StoredRichText.h"

#include <qwt_text_engine.h>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>
#include <QTextFrame>
#include <QWidget>
#include <memory>
#include <vector>

namespace {
class StoredRichTextEngine : public QwtRichTextEngine {
 public:
  void draw(QPainter* painter, const QRectF& rect, int flags, const QString& text) const override {
    // A font given in points is scaled to the device by Qwt's engine; the chart's fonts are given
    // in pixels, and what else comes is drawn that way.
    if (painter->font().pixelSize() < 0) {
      QwtRichTextEngine::draw(painter, rect, flags, text);
      return;
    }
    QTextDocument& document = Laid(text, flags, painter->font(), rect.width());
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    const double height = layout->documentSize().height();
    double y = rect.y();
    if (flags & Qt::AlignBottom)
      y += rect.height() - height;
    else if (flags & Qt::AlignVCenter)
      y += (rect.height() - height) / 2;
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, painter->pen().color());
    painter->save();
    painter->translate(rect.x(), y);
    layout->draw(painter, context);
    painter->restore();
  }

 private:
  struct Entry {
    QString text;
    int flags;
    QFont font;
    double width;
    std::unique_ptr<QTextDocument> document;
  };

  // The document as Qwt's engine makes it for drawing: the text with no margins or border, wrapped
  // and aligned as the flags say, laid out to the width of the rectangle.
  QTextDocument& Laid(const QString& text, int flags, const QFont& font, double width) const {
    for (Entry& e : entries_)
      if (e.flags == flags && e.width == width && e.text == text && e.font == font) return *e.document;
    // A title or two per chart: a few are kept, the oldest make room.
    if (entries_.size() >= 8) entries_.erase(entries_.begin());
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(font);
    document->setHtml(text);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::NoWrap);
    option.setAlignment(static_cast<Qt::Alignment>(flags));
    document->setDefaultTextOption(option);
    QTextFrame* root = document->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setBorder(0);
    format.setMargin(0);
    format.setPadding(0);
    format.setBottomMargin(0);
    format.setLeftMargin(0);
    root->setFrameFormat(format);
    document->setPageSize(QSizeF(width, QWIDGETSIZE_MAX));
    entries_.push_back(Entry{text, flags, font, width, std::move(document)});
    return *entries_.back().document;
  }

  mutable std::vector<Entry> entries_;
};
}  // namespace

QwtText::TextFormat StoredRichTextFormat() {
  static const QwtText::TextFormat format = [] {
    const auto f = static_cast<QwtText::TextFormat>(QwtText::OtherFormat + 1);
    // Qwt owns its engines from here on.
    QwtText::setTextEngine(f, new StoredRichTextEngine);
    return f;
  }();
  return format;
}
