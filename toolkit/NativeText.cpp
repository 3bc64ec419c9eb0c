/*
 * Keeps a QPlainTextEdit in step with a scene node: setters store a value, then pass it to the
 * field or recompute the geometry from the stored values. The field is made in the constructor,
 * moved into the stage's viewport by attach() when the node enters the stage's scene, and
 * destroyed by dispose() when the node leaves; after that st is null and the methods skip the
 * field. Signals and filtered events of the field become MiEvents for the listeners in
 * m_fieldListeners. While frozen, a pixmap child stands in for the hidden field, so scene items
 * can be drawn above it.
 */
#include "NativeText.h"

#include "Stage.h"
#include "ToolkitContext.h"
#include "ToolkitLog.h"

#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

// With a line height of 14, font size 12, 3 lines, border 2, position (10, 20) and width 200, the
// node is 14 * 3 + 4 + 4 = 50 high. The field starts at (12, 22), is 200 - 5 = 195 wide and (14 +
// 2) * 3 = 48 high, so both end at y = 70.
NativeText::Layout NativeText::computeLayout(qreal lineHeight, unsigned fontSize,
                                             unsigned numberOfLines, unsigned borderThickness,
                                             qreal x, qreal y, unsigned width) {
    Layout l;
    const qreal bt = borderThickness;
    l.height = int(std::floor(lineHeight * numberOfLines + 2 * bt + 4));
    l.viewport =
        QRect(int(std::floor(x + bt)), int(std::floor(y + bt)), int(std::lround(width - 2.5 * bt)),
              int(std::lround((lineHeight + (lineHeight - fontSize)) * numberOfLines)));
    return l;
}

NativeText::NativeText(unsigned lines, QGraphicsItem *parent)
    : MiUI(0, 0, -1, -1, 1, 0, 1, parent), numberOfLines(qMax(1u, lines)) {
    m_fontFamily = ToolkitContext::require().fontFamily();
    // The field is placed from m_x and m_y alone, so moves of a parent need not be reported.
    setFlag(ItemSendsScenePositionChanges, false);
    // Has no parent until attach(); shown before that, it would open as a window of its own.
    st = new QPlainTextEdit;
    st->hide();
    st->setFrameShape(QFrame::NoFrame);
    st->setAttribute(Qt::WA_TranslucentBackground);
    st->viewport()->setAutoFillBackground(false);
    st->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    st->document()->setDocumentMargin(0);
    if (numberOfLines <= 1) {
        st->setLineWrapMode(QPlainTextEdit::NoWrap);
        st->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    st->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    st->installEventFilter(this);
    // Limits come first, so listeners read the corrected text. A correction fires textChanged
    // again from inside enforceLimits(), so Change is also sent during it.
    connect(st, &QPlainTextEdit::textChanged, this, [this] {
        enforceLimits();
        emitFieldEvent(MiEvent::Change);
    });
    // The input method is shared by the whole application, so the focus test lets just the field
    // being typed in report the keyboard.
    connect(QGuiApplication::inputMethod(), &QInputMethod::visibleChanged, this, [this] {
        if (!st || !st->hasFocus())
            return;
        const bool shown = QGuiApplication::inputMethod()->isVisible();
        if (shown)
            emitFieldEvent(MiEvent::SoftKeyboardActivating);
        emitFieldEvent(shown ? MiEvent::SoftKeyboardActivate : MiEvent::SoftKeyboardDeactivate);
    });
    applyFont();
    applyColor();
    applyHints();
}

NativeText::~NativeText() {
    dispose();
}

bool NativeText::isFieldEvent(MiEvent::Type type) {
    switch (type) {
    case MiEvent::Change:
    case MiEvent::FocusIn:
    case MiEvent::FocusOut:
    case MiEvent::KeyDown:
    case MiEvent::KeyUp:
    case MiEvent::SoftKeyboardActivating:
    case MiEvent::SoftKeyboardActivate:
    case MiEvent::SoftKeyboardDeactivate:
        return true;
    default:
        return false;
    }
}

// Must sort types with the same test as removeEvent(), or a listener would be looked for in the
// wrong list.
void NativeText::addEvent(MiEvent::Type type, const void *owner, const QByteArray &tag,
                          Callback callback) {
    if (isFieldEvent(type))
        m_fieldListeners.addEvent(type, owner, tag, std::move(callback));
    else
        MiUI::addEvent(type, owner, tag, std::move(callback));
}

void NativeText::removeEvent(MiEvent::Type type, const void *owner, const QByteArray &tag) {
    if (isFieldEvent(type))
        m_fieldListeners.removeEvent(type, owner, tag);
    else
        MiUI::removeEvent(type, owner, tag);
}

void NativeText::emitFieldEvent(MiEvent::Type type, int keyCode) {
    MiEvent e;
    e.type = type;
    e.currentTarget = this;
    e.keyCode = keyCode;
    // A listener may delete this node, and the counter must not be touched then. While it is above
    // zero, dispose() postpones deleting the field, whose signal or event is still running.
    QPointer<NativeText> alive(this);
    ++m_inFieldEvent;
    dispatch(&m_fieldListeners, e, this);
    if (alive)
        --m_inFieldEvent;
}

// Runs before the field handles the event, so a KeyDown listener still sees the text without the
// new character.
bool NativeText::eventFilter(QObject *watched, QEvent *event) {
    if (watched == st) {
        switch (event->type()) {
        case QEvent::FocusIn:
            emitFieldEvent(MiEvent::FocusIn);
            break;
        case QEvent::FocusOut:
            emitFieldEvent(MiEvent::FocusOut);
            break;
        case QEvent::KeyPress:
            emitFieldEvent(MiEvent::KeyDown, static_cast<QKeyEvent *>(event)->key());
            break;
        case QEvent::KeyRelease:
            emitFieldEvent(MiEvent::KeyUp, static_cast<QKeyEvent *>(event)->key());
            break;
        default:
            break;
        }
    }
    return MiUI::eventFilter(watched, event);
}

QVariant NativeText::itemChange(GraphicsItemChange change, const QVariant &value) {
    if (change == ItemSceneHasChanged) {
        if (value.value<QGraphicsScene *>())
            attach();
        else
            dispose();
    } else if (change == ItemVisibleHasChanged && st) {
        // Also runs when an ancestor is hidden or shown; the widget is outside the scene's item
        // tree and would otherwise stay as it was.
        st->setVisible(isVisible() && !isFrozen() && scene());
    }
    return MiUI::itemChange(change, value);
}

void NativeText::attach() {
    Stage *stage = ToolkitContext::current() ? ToolkitContext::current()->stage() : nullptr;
    if (!st || !stage || scene() != stage->scene())
        return;
    // Changing the parent hides a widget, so it is shown again below, once layout() has given it
    // its place.
    st->setParent(stage->viewport());
    layout();
    st->setVisible(isVisible() && !isFrozen());
}

// Also needed from the destructor, because the viewport owns the field, not this node. Clearing st
// and cutting the filter and signals first keeps the field's teardown from reporting events to a
// node that is letting it go.
void NativeText::dispose() {
    unfreeze();
    if (st) {
        QPlainTextEdit *field = st;
        st.clear();
        field->removeEventFilter(this);
        field->disconnect(this);
        if (m_inFieldEvent > 0) {
            // Its own event is still being handled: out of sight now, released after it.
            field->hide();
            field->deleteLater();
        } else {
            delete field;
        }
    }
}

QFont NativeText::font() const {
    QFont f(m_fontFamily);
    // Qt accepts only pixel sizes above zero.
    f.setPixelSize(int(qMax(1u, m_fontSize)));
    f.setBold(m_fontWeight == QLatin1String("bold"));
    f.setItalic(m_fontPosture == QLatin1String("italic"));
    return f;
}

void NativeText::layout() {
    if (!scene())
        return; // settings made before adding take effect when added
    m_lineHeight = 0;
    const QFontMetricsF metrics(font());
    m_lineHeight = metrics.ascent() + metrics.descent();
    const Layout l =
        computeLayout(m_lineHeight, m_fontSize, numberOfLines, _borderThickness, m_x, m_y, _width);
    _height = unsigned(l.height);
    m_viewport = l.viewport;
    ++m_layouts;
    if (st)
        st->setGeometry(m_viewport);

    // The outline goes around the field, which sits at (x, y) of the display root; drawn
    // at the node's own origin it would be offset again by the parent's position.
    if (!m_outline) {
        m_outline = new MiUI(0, 0, -1, -1, 1, 0, 1, this);
        // Without the mark, clear() would destroy the outline and leave m_outline dangling.
        markPart(m_outline);
    }
    m_outline->setPos(mapFromScene(QPointF(m_x, m_y)));
    // The size goes first, since setSize() does not repaint and setBorder() does.
    m_outline->setSize(qreal(_width) - _borderThickness, _height);
    m_outline->setBorder(_borderThickness > 0 ? int(_borderColor & 0xFFFFFF) : -1,
                         int(_borderThickness), _borderCornerSize);
}

void NativeText::applyFont() {
    if (st)
        st->setFont(font());
}

void NativeText::applyColor() {
    if (!st)
        return;
    QPalette p = st->palette();
    // Colours are stored without alpha, so 0x333333 becomes the opaque 0xFF333333.
    p.setColor(QPalette::Text, QColor::fromRgb(QRgb(0xFF000000u | unsigned(m_color))));
    p.setColor(QPalette::Base, Qt::transparent);
    st->setPalette(p);
}

void NativeText::applyAlign() {
    if (!st)
        return;
    Qt::Alignment align = Qt::AlignLeft;
    if (m_textAlign == QLatin1String("center"))
        align = Qt::AlignHCenter;
    else if (m_textAlign == QLatin1String("right") || m_textAlign == QLatin1String("end"))
        align = Qt::AlignRight;
    // Starts from the present option so that its other settings survive.
    QTextOption option = st->document()->defaultTextOption();
    option.setAlignment(align);
    st->document()->setDefaultTextOption(option);
}

void NativeText::applyHints() {
    if (!st)
        return;
    // Built from nothing each time, so a hint that no longer applies is dropped. An unlisted
    // keyboard type adds none. What may be typed is decided by enforceLimits(), not by these
    // hints.
    Qt::InputMethodHints hints;
    if (!m_autoCorrect)
        hints |= Qt::ImhNoPredictiveText;
    if (m_autoCapitalize == QLatin1String("none"))
        hints |= Qt::ImhNoAutoUppercase;
    if (m_softKeyboardType == QLatin1String("number"))
        hints |= Qt::ImhDigitsOnly;
    else if (m_softKeyboardType == QLatin1String("email"))
        hints |= Qt::ImhEmailCharactersOnly;
    else if (m_softKeyboardType == QLatin1String("url"))
        hints |= Qt::ImhUrlCharactersOnly;
    else if (m_softKeyboardType == QLatin1String("phone"))
        hints |= Qt::ImhDialableCharactersOnly;
    st->setInputMethodHints(hints);
    st->setLocale(m_locale);
}

void NativeText::enforceLimits() {
    if (!st || m_enforcing || (m_maxChars <= 0 && m_restrict.isEmpty()))
        return;
    const QString before = st->toPlainText();
    QString after = before;
    if (!m_restrict.isEmpty()) {
        // The restriction becomes the inside of a character class: "0-9" gives ^[0-9\n]$, which
        // turns "1a2" into "12". Line breaks are added to the allowed set.
        const QRegularExpression allowed(QStringLiteral("^[") + m_restrict +
                                         QStringLiteral("\\n]$"));
        if (allowed.isValid()) {
            QString kept;
            for (QChar c : after)
                if (allowed.match(QString(c)).hasMatch())
                    kept.append(c);
            after = kept;
        } else {
            qCDebug(lcToolkit) << "ignored text restriction" << m_restrict;
        }
    }
    // Cut after filtering, so refused characters do not use up the limit: with a limit of 3,
    // "1a234" becomes "1234", then "123".
    if (m_maxChars > 0 && after.size() > m_maxChars)
        after.truncate(m_maxChars);
    if (after == before)
        return;
    // setPlainText() fires textChanged, which calls this method again; the flag makes that inner
    // call return at once.
    m_enforcing = true;
    const int removed = int(before.size() - after.size());
    // The new text resets the cursor, so its place is worked out beforehand. Typing a refused "x"
    // after the 1 of "1234" gives "1x234" with the cursor at 2; one character is removed, so it
    // returns to 1.
    const int cursor = qMax(0, st->textCursor().position() - removed);
    st->setPlainText(after);
    QTextCursor c = st->textCursor();
    c.setPosition(qMin(cursor, int(after.size())));
    st->setTextCursor(c);
    m_enforcing = false;
}

// Empty once the node has left the display, so read the text before removing it.
QString NativeText::text() const {
    return st ? st->toPlainText() : QString();
}

void NativeText::setText(const QString &t) {
    if (!st)
        return;
    // Limits guard typing; text set by the program is taken as it is.
    m_enforcing = true;
    // Change is still sent. The limits apply to the whole text at the next edit: with a limit of
    // 3, "abcdef" stays until the user types, then is cut to 3 characters.
    st->setPlainText(t);
    m_enforcing = false;
    applyAlign();
}

void NativeText::setColor(int color) {
    // A negative colour means black here, not "none".
    m_color = color < 0 ? 0 : color;
    applyColor();
}

void NativeText::setEditable(bool b) {
    m_editable = b;
    if (st)
        st->setReadOnly(!b);
}

// Restyles the field at once, as do posture and weight; the line height is measured again at the
// next layout().
void NativeText::setFontFamily(const QString &family) {
    m_fontFamily = family;
    applyFont();
}

void NativeText::setFontPosture(const QString &posture) {
    m_fontPosture = posture;
    applyFont();
}

void NativeText::setFontWeight(const QString &weight) {
    m_fontWeight = weight;
    applyFont();
}

void NativeText::setTextAlign(const QString &align) {
    m_textAlign = align;
    applyAlign();
}

// Zero or less means no limit. Neither this nor setRestrict() touches text already in the field;
// they act from the next change.
void NativeText::setMaxChars(int n) {
    m_maxChars = qMax(0, n);
}
void NativeText::setRestrict(const QString &pattern) {
    m_restrict = pattern;
}

void NativeText::setLocale(const QLocale &locale) {
    m_locale = locale;
    applyHints();
}

void NativeText::setAutoCapitalize(const QString &mode) {
    m_autoCapitalize = mode;
    applyHints();
}

void NativeText::setAutoCorrect(bool b) {
    m_autoCorrect = b;
    applyHints();
}

void NativeText::setReturnKeyLabel(const QString &label) {
    m_returnKeyLabel = label;
    if (st) // what a keyboard with an enter key shows
        st->setProperty("returnKeyLabel", label);
}

void NativeText::setSoftKeyboardType(const QString &type) {
    m_softKeyboardType = type;
    applyHints();
}

// The end of the selection that moves with the cursor; the anchor is the fixed end. They are equal
// when nothing is selected.
int NativeText::selectionActiveIndex() const {
    return st ? st->textCursor().position() : 0;
}
int NativeText::selectionAnchorIndex() const {
    return st ? st->textCursor().anchor() : 0;
}

void NativeText::setFontSize(unsigned pixels) {
    m_fontSize = pixels;
    applyFont();
    layout();
}

// This member hides the one of the same name in MiUI. The node's own border stays as constructed,
// -1, and layout() gives the value to the outline.
void NativeText::setBorderThickness(unsigned t) {
    _borderThickness = t;
    layout();
}

void NativeText::setBorderColor(unsigned color) {
    _borderColor = color;
    layout();
}

void NativeText::setBorderCornerSize(unsigned size) {
    _borderCornerSize = size;
    layout();
}

void NativeText::setWidth(qreal w) {
    // Fractions are dropped, so 199.9 gives 199.
    _width = w > 0 ? unsigned(w) : 0;
    layout();
}

void NativeText::setX(qreal x) {
    m_x = x;
    // The node must move before layout(), which converts root coordinates through the node's
    // position to place the outline.
    MiUI::setX(x);
    layout();
}

void NativeText::setY(qreal y) {
    m_y = y;
    MiUI::setY(y);
    layout();
}

void NativeText::setPos(qreal x, qreal y) {
    m_x = x;
    m_y = y;
    MiUI::setPos(x, y);
    layout();
}

void NativeText::assignFocus() {
    if (st)
        st->setFocus(Qt::OtherFocusReason);
}

void NativeText::selectRange(int anchor, int active) {
    if (!st)
        return;
    const int len = int(st->toPlainText().size());
    QTextCursor c = st->textCursor();
    // The first call moves both ends, the second just the active one, which may lie before the
    // anchor. Both are clamped to the text: in "hello", (1, 9) selects "ello".
    c.setPosition(qBound(0, anchor, len));
    c.setPosition(qBound(0, active, len), QTextCursor::KeepAnchor);
    st->setTextCursor(c);
}

void NativeText::freeze() {
    if (!st || isFrozen() || !scene())
        return;
    // At least 1 by 1, as a painter cannot draw on an empty image.
    QImage picture(qMax(1u, _width), qMax(1u, _height), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_borderThickness > 0) {
        painter.setPen(QPen(QColor::fromRgb(QRgb(0xFF000000u | _borderColor)), _borderThickness));
        painter.setBrush(Qt::NoBrush);
        // The corner size is a diameter, so 20 gives a radius of 10.
        painter.drawRoundedRect(QRectF(0, 0, qreal(_width) - _borderThickness, _height),
                                _borderCornerSize / 2.0, _borderCornerSize / 2.0);
    }
    // The same inset that computeLayout() gives the field, so the text does not jump when the
    // picture replaces it.
    painter.drawPixmap(QPointF(_borderThickness, _borderThickness), st->grab());
    painter.end();
    snapshot = new QGraphicsPixmapItem(QPixmap::fromImage(picture), this);
    markPart(snapshot);
    // The field sits at (x, y) of the display root, not of the node's parent.
    snapshot->setPos(mapFromScene(QPointF(m_x, m_y)));
    // Hidden after the snapshot is set, so isFrozen() keeps attach() and visibility changes from
    // showing the field again.
    st->hide();
}

void NativeText::unfreeze() {
    if (!snapshot)
        return;
    delete snapshot;
    snapshot = nullptr;
    // When dispose() runs because the node left the scene, there is no scene any more and the
    // field stays hidden.
    if (st && scene())
        st->setVisible(isVisible());
}
