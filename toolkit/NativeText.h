#pragma once

#include "MiUI.h"

#include <QLocale>
#include <QPointer>

class QGraphicsPixmapItem;
#include <QPlainTextEdit>

// A multi-line text area using a real widget (QPlainTextEdit) placed on the stage's
// viewport, so it is drawn above the whole scene, as a phone's native field would be. x and
// y are display-root coordinates for the field. The field exists while the node is on the
// display; taking the node off disposes it for good, so screens create a new one per opening.
class NativeText : public MiUI {
    Q_OBJECT
public:
    // Sizes that follow from one line's height.
    struct Layout {
        int height = 0; // the node's computed height
        QRect viewport; // the field, in display-root pixels
    };
    static Layout computeLayout(qreal lineHeight, unsigned fontSize, unsigned numberOfLines,
                                unsigned borderThickness, qreal x, qreal y, unsigned width);

    explicit NativeText(unsigned numberOfLines = 1, QGraphicsItem *parent = nullptr);
    ~NativeText() override;

    QPlainTextEdit *field() const { return st; }
    bool multiline() const { return numberOfLines > 1; }

    // Settings passed to the field.
    QString text() const;
    void setText(const QString &t);
    int color() const { return m_color; }
    void setColor(int color);
    bool editable() const { return m_editable; }
    void setEditable(bool b);
    QString fontFamily() const { return m_fontFamily; }
    void setFontFamily(const QString &family);
    QString fontPosture() const { return m_fontPosture; } // "normal" or "italic"
    void setFontPosture(const QString &posture);
    QString fontWeight() const { return m_fontWeight; } // "normal" or "bold"
    void setFontWeight(const QString &weight);
    QString textAlign() const { return m_textAlign; } // "left", "center", "right"
    void setTextAlign(const QString &align);
    int maxChars() const { return m_maxChars; } // 0: no limit
    void setMaxChars(int n);
    // Characters the user may type, as ranges like "0-9a-z"; empty: any.
    QString restrict() const { return m_restrict; }
    void setRestrict(const QString &pattern);
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &locale);
    // Keyboard hints; a desktop keyboard shows no difference.
    QString autoCapitalize() const { return m_autoCapitalize; }
    void setAutoCapitalize(const QString &mode);
    bool autoCorrect() const { return m_autoCorrect; }
    void setAutoCorrect(bool b);
    QString returnKeyLabel() const { return m_returnKeyLabel; }
    void setReturnKeyLabel(const QString &label);
    QString softKeyboardType() const { return m_softKeyboardType; }
    void setSoftKeyboardType(const QString &type);
    int selectionActiveIndex() const;
    int selectionAnchorIndex() const;

    unsigned fontSize() const { return m_fontSize; }
    void setFontSize(unsigned pixels);
    unsigned borderThickness() const { return _borderThickness; }
    void setBorderThickness(unsigned t);
    unsigned borderColor() const { return _borderColor; }
    void setBorderColor(unsigned color);
    unsigned borderCornerSize() const { return _borderCornerSize; }
    void setBorderCornerSize(unsigned size);

    qreal width() const override { return _width; }
    void setWidth(qreal w);
    qreal height() const override { return _height; }
    void setHeight(qreal) {} // the height follows from the lines
    void setX(qreal x);
    void setY(qreal y);
    void setPos(qreal x, qreal y);

    void assignFocus();
    void selectRange(int anchor, int active);

    // Field events (Change, FocusIn, FocusOut, KeyDown, KeyUp, SoftKeyboard*) are taken from
    // the field; other listeners sit on the node.
    using MiUI::addEvent;
    using MiUI::removeEvent;
    void addEvent(MiEvent::Type type, const void *owner, const QByteArray &tag,
                  Callback callback) override;
    void removeEvent(MiEvent::Type type, const void *owner, const QByteArray &tag = {}) override;

    // A still picture of the field in its place instead of the field, and back.
    void freeze();
    void unfreeze();
    bool isFrozen() const { return snapshot != nullptr; }
    // The border drawn around the field (paints nothing without a border).
    const MiUI *outline() const { return m_outline; }

    qreal lineHeight() const { return m_lineHeight; }
    QRect viewportRect() const { return m_viewport; }
    int layoutCount() const { return m_layouts; }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void placeX(qreal x) override { setX(x); }
    void placeY(qreal y) override { setY(y); }

private:
    static bool isFieldEvent(MiEvent::Type type);
    void attach();
    void dispose();
    void layout();
    QFont font() const;
    void applyFont();
    void applyColor();
    void applyAlign();
    void applyHints();
    void enforceLimits();
    void emitFieldEvent(MiEvent::Type type, int keyCode = 0);

    QPointer<QPlainTextEdit> st;
    unsigned numberOfLines = 1;
    unsigned _width = 0;
    unsigned _height = 0;
    QGraphicsPixmapItem *snapshot = nullptr;
    unsigned _borderThickness = 0;
    unsigned _borderColor = 0;
    unsigned _borderCornerSize = 0;
    qreal m_lineHeight = 0; // the cached line measurement

    qreal m_x = 0;
    qreal m_y = 0;
    QRect m_viewport;
    int m_layouts = 0;
    int m_inFieldEvent = 0; // listeners of the field's own events are running
    unsigned m_fontSize = 12;
    int m_color = 0;
    bool m_editable = true;
    QString m_fontFamily;
    QString m_fontPosture = QStringLiteral("normal");
    QString m_fontWeight = QStringLiteral("normal");
    QString m_textAlign = QStringLiteral("left");
    int m_maxChars = 0;
    QString m_restrict;
    QLocale m_locale;
    QString m_autoCapitalize = QStringLiteral("none");
    bool m_autoCorrect = false;
    QString m_returnKeyLabel = QStringLiteral("default");
    QString m_softKeyboardType = QStringLiteral("default");
    bool m_enforcing = false;
    MiEventTarget m_fieldListeners;
    MiUI *m_outline = nullptr;
};
