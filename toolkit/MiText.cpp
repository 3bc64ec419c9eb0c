#include "MiText.h"

#include "ToolkitContext.h"

#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

MiText::MiText(const QString &t, double size, int color, QGraphicsItem *parent)
    : QGraphicsTextItem(parent), _size(size) {
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    // Laid-out text is costly to draw and rarely changes: drawn once into a pixmap at the
    // device's resolution, which moving the label (scrolling) does not spoil.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    document()->setDocumentMargin(0);
    _textFormat.font = ToolkitContext::require().fontFamily();
    _textFormat.size = Mi::calW(size);
    _textFormat.color = color < 0 ? 0 : color;
    applyFormat();
    setText(t);
}

void MiText::setText(const QString &t) {
    // The format lives in the document's defaults, so plain text needs no formatting pass
    // of its own: one layout per change of text.
    if (m_html || _textFormat.leading > 0) {
        m_html = false;
        setPlainText(t);
        applyFormat();
    } else {
        setPlainText(t);
    }
    // The whole cached picture is drawn again: the document's own notes of what changed do
    // not always cover it (a longer text, or the same one again, came out blank).
    update();
    if (m_autoSize) {
        if (!m_wordWrap)
            m_boxW = textExtent().width();
        m_boxH = Mi::calH(_size * 1.5);
    }
}

void MiText::setHtmlText(const QString &t) {
    QFont font(_textFormat.font);
    font.setPixelSize(qMax(1, qRound(_textFormat.size)));
    setFont(font);
    m_html = true;
    setHtml(t);
    relayout();
}

void MiText::setColor(int color) {
    _textFormat.color = color < 0 ? 0 : color;
    applyFormat();
}

void MiText::setBold(bool b) {
    _textFormat.bold = b;
    applyFormat();
}

void MiText::setAlign(Qt::Alignment align) {
    _textFormat.align = align;
    applyFormat();
}

void MiText::setAlign(const QString &align) {
    if (align == QLatin1String("center"))
        setAlign(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        setAlign(Qt::AlignRight);
    else
        setAlign(Qt::AlignLeft);
}

void MiText::setLeading(qreal pixels) {
    _textFormat.leading = pixels;
    applyFormat();
}

void MiText::setAutoSize(bool on) {
    if (m_autoSize == on)
        return;
    prepareGeometryChange();
    m_autoSize = on;
    relayout();
}

void MiText::setWordWrap(bool on) {
    prepareGeometryChange();
    m_wordWrap = on;
    relayout();
}

void MiText::setWidth(double wf) {
    prepareGeometryChange();
    m_boxW = Mi::calW(wf);
    relayout();
}

void MiText::setSize(double wf, double hf) {
    prepareGeometryChange();
    m_boxW = Mi::calW(wf);
    m_boxH = Mi::calH(hf);
    relayout();
}

void MiText::applyFormat() {
    QFont font(_textFormat.font);
    font.setPixelSize(qMax(1, qRound(_textFormat.size)));
    font.setBold(_textFormat.bold);
    const QColor color = QColor::fromRgb(QRgb(0xFF000000u | unsigned(_textFormat.color)));
    if (document()->defaultFont() != font)
        setFont(font);
    if (defaultTextColor() != color)
        setDefaultTextColor(color);
    QTextOption option = document()->defaultTextOption();
    if (option.alignment() != _textFormat.align) {
        option.setAlignment(_textFormat.align);
        document()->setDefaultTextOption(option);
    }
    // Rich text carries its own formats, and line spacing is a block format: only those
    // need a pass over the whole document.
    if (m_html || _textFormat.leading > 0) {
        QTextCursor cursor(document());
        cursor.select(QTextCursor::Document);
        QTextCharFormat chars;
        chars.setFont(font);
        chars.setForeground(color);
        cursor.setCharFormat(chars);
        QTextBlockFormat block;
        block.setAlignment(_textFormat.align);
        if (_textFormat.leading > 0)
            block.setLineHeight(_textFormat.leading, QTextBlockFormat::LineDistanceHeight);
        cursor.setBlockFormat(block);
    }
    relayout();
}

void MiText::relayout() {
    prepareGeometryChange();
    QTextOption option = document()->defaultTextOption();
    const QTextOption::WrapMode wrap =
        m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
    if (option.wrapMode() != wrap) {
        option.setWrapMode(wrap);
        document()->setDefaultTextOption(option);
    }
    // A fixed box (or wrapping) lays the text out at the box width, so alignment works.
    const qreal width = !m_autoSize || m_wordWrap ? m_boxW : -1;
    if (textWidth() != width)
        setTextWidth(width);
}

QSizeF MiText::textExtent() const {
    QTextDocument *doc = document();
    if (m_wordWrap)
        return {qMin(doc->idealWidth(), m_boxW), doc->size().height()};
    return {doc->idealWidth(), doc->size().height()};
}

qreal MiText::width() const {
    if (!m_autoSize || m_wordWrap)
        return m_boxW;
    return textExtent().width();
}

qreal MiText::height() const {
    return m_autoSize ? textExtent().height() : m_boxH;
}

QRectF MiText::boundingRect() const {
    if (m_autoSize)
        return QGraphicsTextItem::boundingRect();
    return QRectF(0, 0, m_boxW, m_boxH);
}

QPainterPath MiText::shape() const {
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void MiText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) {
    if (!m_autoSize)
        painter->setClipRect(QRectF(0, 0, m_boxW, m_boxH), Qt::IntersectClip);
    QGraphicsTextItem::paint(painter, option, widget);
}
