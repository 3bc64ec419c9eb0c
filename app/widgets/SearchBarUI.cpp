/*
 * Places a bordered input and an icon button side by side and routes both the button's click and
 * the line edit's Enter to search(), which does nothing while searchFunc is unset.
 */
#include "SearchBarUI.h"

#include "shell/Global.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiImage.h"
#include "toolkit/MiTextInput.h"

#include <QLineEdit>

SearchBarUI::SearchBarUI(const QString &placeholder, bool numOnly, QGraphicsItem *parent)
    : MiUI(1, Height, Palette::White, Palette::None, 1, 0, 1, parent) {
    auto *field = addUI(0.8, 0.05, Palette::White, Palette::Border, 1, 0);
    field->setBorder(Palette::Border, 1, Global::calW(0.02));
    field->setLocationX(0.04);
    field->setVerticalCenter();
    m_input = field->addTextInput(QString(), 0.04, Palette::Text, numOnly);
    // The input spans 0.02 to 0.78 inside the 0.8 wide frame, which keeps its border clear at both
    // ends.
    m_input->changeSize(0.76, 0.05);
    m_input->setLocationX(0.02);
    m_input->lineEdit()->setPlaceholderText(placeholder);

    m_button = addButton(QString(), 0.1, 0.05, Palette::White);
    // The frame ends at 0.04 + 0.8 = 0.84, so the button leaves a gap of 0.02 and ends at 0.96.
    m_button->setLocationX(0.86);
    m_button->setVerticalCenter();
    auto *icon = m_button->addImage(0.06, 0.035);
    icon->setDrawable(QStringLiteral("drawable_search"));
    icon->setHorizontalCenter();
    icon->setVerticalCenter();
    m_button->clickFunc = [this](MiEvent &) { search(); };
    connect(m_input->lineEdit(), &QLineEdit::returnPressed, this, &SearchBarUI::search);
}

QString SearchBarUI::text() const {
    return m_input->text();
}

void SearchBarUI::search() {
    if (searchFunc)
        searchFunc();
}
