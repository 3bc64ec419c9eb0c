#pragma once

#include "MiPlaceable.h"

#include <QGraphicsTextItem>
#include <QTextLayout>

// A text label. Its font size is a fraction of the screen width. It never takes a tap: the
// stage passes taps on it to what lies below. With auto-size on (the default) the box
// follows the text from its top-left corner and width/height report the text's extent.
//
// Plain text is laid out and drawn by one QTextLayout of its own (a label costs a few
// microseconds to make and to change); only text given as HTML goes through the item's rich
// text document.
class MiText : public QGraphicsTextItem, public MiPlaceable {
    Q_OBJECT
public:
    struct TextFormat {
        QString font;
        qreal size = 0; // pixels
        int color = 0;
        bool bold = false;
        Qt::Alignment align = Qt::AlignLeft;
        qreal leading = 0; // extra pixels between lines
    };

    MiText(const QString &t, double size, int color, QGraphicsItem *parent = nullptr);

    // Replaces the text and applies the stored format to all of it.
    void setText(const QString &t);
    QString text() const { return m_html ? toPlainText() : m_plain; }
    // Simple HTML, without the stored format.
    void setHtmlText(const QString &t);

    void setColor(int color);
    void setBold(bool b);
    void setAlign(Qt::Alignment align);
    // "left", "center" or "right".
    void setAlign(const QString &align);
    void setLeading(qreal pixels);
    const TextFormat &textFormat() const { return _textFormat; }
    // The font and colour the label draws with (plain text keeps them out of the document).
    QFont font() const;
    QColor defaultTextColor() const;
    double size() const { return _size; }

    void setAutoSize(bool on);
    bool autoSize() const { return m_autoSize; }
    // Multi-line word wrap at the box width.
    void setWordWrap(bool on);
    bool wordWrap() const { return m_wordWrap; }

    // Box width calW(wf); box calW(wf) x calH(hf) (fractions, unlike MiUI::setSize).
    void setWidth(double wf);
    void setSize(double wf, double hf);
    QSizeF boxSize() const { return {m_boxW, m_boxH}; }
    // Measured size of the laid-out text.
    QSizeF textExtent() const;

    qreal width() const override;
    qreal height() const override;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QGraphicsItem *placedItem() override { return this; }

private:
    void applyFormat();
    void relayout();
    void layOutPlain();
    QFont currentFont() const;
    QColor currentColor() const;

    TextFormat _textFormat;
    double _size = 0;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    bool m_html = false; // shown through setHtmlText: its own formats
    QString m_plain;
    QTextLayout m_layout;
    QSizeF m_extent; // of the laid-out plain text
    qreal m_boxW = 0;
    qreal m_boxH = 0;
};
