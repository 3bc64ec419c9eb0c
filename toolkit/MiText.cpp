/*
 * Draws a label from one of two sources, chosen by m_html: plain text in m_layout, or rich text in
 * the base item's document. The setters store into _textFormat or the box fields, then lay the
 * text out again through applyFormat or relayout, which branch on the same flag. Measuring, bounds
 * and painting read the result: m_extent for plain text, the document for rich text. Since
 * boundingRect depends on these fields, prepareGeometryChange has to run before they change, or
 * the scene keeps stale bounds.
 */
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
    // Laid-out text is costly to draw and rarely changes: drawn once into a pixmap at the
    // device's resolution, which moving the label (scrolling) does not spoil.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    _textFormat.font = ToolkitContext::require().fontFamily();
    _textFormat.size = Mi::calW(size);
    _textFormat.color = color < 0 ? 0 : color;
    // Keeps the shaped glyphs after endLayout, which would otherwise drop most of them and make a
    // later draw shape the text again.
    m_layout.setCacheEnabled(true);
    setText(t);
}

// The pixel size is rounded and held at 1 or more, because QFont rejects a size of 0: 12.6 gives
// 13, and 0.3 gives 1.
QFont MiText::currentFont() const {
    QFont font(_textFormat.font);
    font.setPixelSize(qMax(1, qRound(_textFormat.size)));
    font.setBold(_textFormat.bold);
    return font;
}

QColor MiText::currentColor() const {
    return QColor::fromRgb(QRgb(0xFF000000u | unsigned(_textFormat.color)));
}

// Hides the base version, which is not virtual: a call through a QGraphicsTextItem pointer gets
// the document's font even for plain text.
QFont MiText::font() const {
    return m_html ? QGraphicsTextItem::font() : currentFont();
}

QColor MiText::defaultTextColor() const {
    return m_html ? QGraphicsTextItem::defaultTextColor() : currentColor();
}

void MiText::setText(const QString &t) {
    if (m_html) {
        // The rich text goes; plain text never uses the document.
        m_html = false;
        setPlainText(QString());
    }
    prepareGeometryChange();
    m_plain = t;
    layOutPlain();
    // The whole cached picture is drawn again.
    update();
    // Keeps a box ready for a later setAutoSize(false), which lays the text out at m_boxW. With
    // wrapping on, m_boxW is the caller's wrap width and is left alone.
    if (m_autoSize) {
        if (!m_wordWrap)
            m_boxW = textExtent().width();
        m_boxH = Mi::calH(_size * 1.5);
    }
}

void MiText::setHtmlText(const QString &t) {
    prepareGeometryChange();
    m_html = true;
    m_plain.clear();
    m_layout.clearLayout();
    setTextInteractionFlags(Qt::NoTextInteraction);
    // The default margin would shift the text from the top-left corner and enlarge its extent,
    // unlike plain text.
    document()->setDocumentMargin(0);
    setFont(currentFont());
    setHtml(t);
    relayout();
    update();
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

// Has no visible effect on an auto-sized label without wrapping: width() then reports the text,
// and the next setText overwrites m_boxW.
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
    if (!m_html) {
        prepareGeometryChange();
        layOutPlain();
        update();
        return;
    }
    // Rich text: the format over the whole document, as the text was given.
    const QFont font = currentFont();
    const QColor color = currentColor();
    setFont(font);
    setDefaultTextColor(color);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(_textFormat.align);
    document()->setDefaultTextOption(option);
    // The defaults set above do not override formats written in the markup, so those are replaced
    // as well: after one setColor call, a bold word in the HTML takes the stored weight.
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
    relayout();
}

void MiText::relayout() {
    prepareGeometryChange();
    if (!m_html) {
        layOutPlain();
        update();
        return;
    }
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    document()->setDefaultTextOption(option);
    // A fixed box (or wrapping) lays the text out at the box width, so alignment works.
    setTextWidth(!m_autoSize || m_wordWrap ? m_boxW : -1);
}

void MiText::layOutPlain() {
    // Lines as a rich text document lays out plain text: the same widths, heights and
    // spacing, so that a label measures the same either way.
    QString text = m_plain;
    // QTextLayout does not start a new line at '\n'; it does at a line separator.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(text);
    m_layout.setFont(currentFont());
    // Alignment needs the box's width; an auto-sized single line has none (its box is it).
    const bool boxed = !m_autoSize || m_wordWrap;
    QTextOption option(boxed ? _textFormat.align : Qt::AlignLeft);
    option.setWrapMode(m_wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                  : QTextOption::NoWrap);
    m_layout.setTextOption(option);
    const qreal lineWidth = boxed ? qMax<qreal>(0, m_boxW) : 1e7;
    qreal y = 0;
    qreal widest = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(lineWidth);
        line.setPosition(QPointF(0, y));
        // Leading is added after the last line too, so it counts in the height: two lines of 20
        // with a leading of 5 lie at 0 and 25 and give 50.
        y += line.height() + _textFormat.leading;
        widest = qMax(widest, line.naturalTextWidth());
    }
    m_layout.endLayout();
    m_extent = QSizeF(m_wordWrap ? qMin(widest, m_boxW) : widest, y);
}

QSizeF MiText::textExtent() const {
    if (!m_html)
        return m_extent;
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
    if (!m_autoSize)
        return QRectF(0, 0, m_boxW, m_boxH);
    // Wrapped text reports the whole box width, not its extent: a 100 pixel line centred in a 300
    // pixel box runs from 100 to 200, outside a rectangle 100 wide.
    if (!m_html)
        return QRectF(QPointF(0, 0), m_wordWrap ? QSizeF(m_boxW, m_extent.height()) : m_extent);
    return QGraphicsTextItem::boundingRect();
}

QPainterPath MiText::shape() const {
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void MiText::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) {
    // Text larger than a fixed box is cut at its edges, for both kinds of text. Intersecting keeps
    // a clip that is already set.
    if (!m_autoSize)
        painter->setClipRect(QRectF(0, 0, m_boxW, m_boxH), Qt::IntersectClip);
    if (m_html) {
        QGraphicsTextItem::paint(painter, option, widget);
        return;
    }
    painter->setPen(currentColor());
    m_layout.draw(painter, QPointF(0, 0));
}
