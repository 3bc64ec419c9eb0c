/*
 * Adds a label to the two-picture toggle that the base class has already built.
 */
#include "MiCheckBox.h"

#include "MiImage.h"
#include "MiText.h"
#include "ToolkitContext.h"

MiCheckBox::MiCheckBox(double size, const QString &text, QGraphicsItem *parent)
    : MiToggle(size, size, QStringLiteral("drawable_ic_uncheck"),
               QStringLiteral("drawable_ic_checked"), parent) {
    m_label = addText(text, size * 0.9, Palette::TextMid);
    markPart(m_label);
    // Placed after the picture's actual width plus a gap, 12.8 px on a 640 px wide screen.
    m_label->setX(image()->width() + Mi::calW(0.02));
    m_label->setVerticalCenter();
}
