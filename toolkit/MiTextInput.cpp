/*
 * Styles a QLineEdit, hands it to a graphics proxy and from then on forwards text, echo mode,
 * padding and size to it, keeping no copy of the text.
 */
#include "MiTextInput.h"

#include "ToolkitContext.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

MiTextInput::MiTextInput(const QString &t, double size, int color, bool numOnly,
                         QGraphicsItem *parent)
    : QGraphicsProxyWidget(parent) {
    _textFormat.size = Mi::calW(size);
    _textFormat.color = color < 0 ? 0 : color;
    m_edit = new QLineEdit;
    m_edit->setFrame(false);
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    QFont font(ToolkitContext::require().fontFamily());
    font.setPixelSize(qMax(1, qRound(_textFormat.size)));
    m_edit->setFont(font);
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text,
                     QColor::fromRgb(QRgb(0xFF000000u | unsigned(_textFormat.color))));
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
    // The validator filters typing, not setText. Its pattern accepts an empty field, so the last
    // digit can be deleted.
    if (numOnly)
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    m_edit->setText(t);
    // The proxy takes ownership of the editor, which must have no parent at this point.
    setWidget(m_edit);
    // Measured after the font is set, because the hint follows the font.
    const int lineHeight = m_edit->sizeHint().height();
    resize(Mi::calW(0.5), lineHeight);
}

QString MiTextInput::text() const {
    return m_edit->text();
}
void MiTextInput::setText(const QString &t) {
    m_edit->setText(t);
}

bool MiTextInput::displayAsPassword() const {
    return m_edit->echoMode() == QLineEdit::Password;
}

void MiTextInput::setDisplayAsPassword(bool b) {
    m_edit->setEchoMode(b ? QLineEdit::Password : QLineEdit::Normal);
}

bool MiTextInput::isEmpty() const {
    return m_edit->text().isEmpty();
}
int MiTextInput::textLen() const {
    return int(m_edit->text().size());
}

void MiTextInput::setPadding(double f) {
    const int p = qRound(Mi::calH(f));
    m_edit->setTextMargins(p, p, p, p);
}

void MiTextInput::changeSize(double wf, double hf) {
    const QSizeF size(Mi::calW(wf), Mi::calH(hf));
    // Both minimums go first: resize stops at the minimum size, so a smaller box would not be
    // reached.
    setMinimumSize(QSizeF(0, 0));
    m_edit->setMinimumSize(0, 0);
    resize(size);
}
