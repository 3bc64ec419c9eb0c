#include "NativeFieldUI.h"

#include "shell/Global.h"

#include "toolkit/NativeText.h"

#include "toolkit/ToolkitContext.h"

#include <QApplication>
#include <QFontMetricsF>

namespace {
constexpr double kFontSize = 0.055; // of the width
constexpr double kInset = 0.02;     // of the width, inside the border

unsigned fontPixels() {
    return unsigned(Global::calW(kFontSize));
}
} // namespace

NativeFieldUI::NativeFieldUI(double w, double h, unsigned lines, QGraphicsItem *parent)
    : MiUI(w, h, Palette::White, Palette::Border, 1, 0, 1, parent), m_lines(lines) {}

NativeFieldUI::NativeFieldUI(double w, unsigned lines, QGraphicsItem *parent)
    : NativeFieldUI(w, 0, lines, parent) {
    QFont font(ToolkitContext::require().fontFamily());
    font.setPixelSize(int(fontPixels()));
    const QFontMetricsF metrics(font);
    const NativeText::Layout l = NativeText::computeLayout(metrics.ascent() + metrics.descent(),
                                                           fontPixels(), lines, 0, 0, 0, 0);
    // The field's lines are taller than the node it reports: the box holds all of them.
    setSize(width(), qMax(l.height, l.viewport.height()) + 2 * Global::calW(kInset));
    update();
}

void NativeFieldUI::open() {
    close();
    auto *field = new NativeText(m_lines);
    field->setColor(Palette::TextLight);
    field->setReturnKeyLabel(QStringLiteral("done"));
    field->setAutoCorrect(true);
    field->setFontSize(fontPixels());
    field->setText(QString());
    // Inside the box's border, off its edges.
    const qreal inset = Global::calW(kInset);
    field->setWidth(width() - 2 * inset);
    // Display-root coordinates: where the box is on the screen, wherever the screen sits
    // (40 px lower on iPhone-6-class devices).
    const QPointF at = mapToScene(QPointF(inset, inset));
    field->setPos(at.x(), at.y());
    addChild(field);
    m_field = field;
    Global::setCurNativeText(field);
}

void NativeFieldUI::close() {
    if (!m_field)
        return;
    if (Global::curNativeText() == m_field)
        Global::setCurNativeText(nullptr);
    delete m_field.data(); // taking it off the display disposes the native field
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

QString NativeFieldUI::text() const {
    return m_field ? m_field->text() : QString();
}
