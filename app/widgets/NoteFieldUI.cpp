#include "NoteFieldUI.h"

#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/NativeText.h"
#include "toolkit/ToolkitContext.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <cmath>

namespace {
// The text of the form's single-line inputs, in grey.
constexpr double kFontSize = Styles::InputField.value.size;
constexpr double kPadding = 0.02; // of the width

unsigned fontPixels() {
    return unsigned(std::lround(Global::calW(kFontSize)));
}

qreal lineHeight() {
    QFont font(ToolkitContext::require().fontFamily());
    font.setPixelSize(int(fontPixels()));
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}
} // namespace

NoteFieldUI::NoteFieldUI(unsigned lines, double width, QGraphicsItem *parent)
    : MiUI(width, 0, Palette::White, Palette::Border, 1, 0, 1, parent), m_lines(lines) {
    const NativeText::Layout l =
        NativeText::computeLayout(lineHeight(), fontPixels(), lines, 0, 0, 0, 0);
    // The field's lines are taller than the node it reports: the box holds all of them.
    setSize(Global::calW(width), qMax(l.height, l.viewport.height()) + 2 * Global::calW(kPadding));
    setBorder(Palette::Border, 1, Global::calW(0.01));
}

NoteFieldUI::~NoteFieldUI() {
    if (Global::curNativeText() == m_field)
        Global::setCurNativeText(nullptr);
}

NativeText *NoteFieldUI::renew() {
    release();
    auto *field = new NativeText(m_lines);
    field->setFontSize(fontPixels());
    field->setColor(Palette::TextMid);
    field->setReturnKeyLabel(QStringLiteral("done"));
    field->setAutoCorrect(true);
    addChild(field);
    // The field sits at display coordinates: where the box's inside is now.
    const qreal pad = Global::calW(kPadding);
    const QPointF at = mapToScene(QPointF(pad, pad));
    field->setPos(at.x(), at.y());
    field->setWidth(width() - 2 * pad);
    m_field = field;
    Global::setCurNativeText(field);
    return field;
}

void NoteFieldUI::release() {
    if (!m_field)
        return;
    if (Global::curNativeText() == m_field)
        Global::setCurNativeText(nullptr);
    if (QGraphicsScene *s = scene())
        s->clearFocus();
    delete m_field.data();
}

QString NoteFieldUI::text() const {
    return m_field ? m_field->text() : QString();
}
