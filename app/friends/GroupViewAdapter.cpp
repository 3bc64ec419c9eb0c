/*
 * Lays out a disc and a title once, then setView() refills them from the record at a position; a
 * type other than "class" gets the "群" disc.
 */
#include "GroupViewAdapter.h"

#include "shell/JsonFields.h"
#include "widgets/AvatarUI.h"

#include "toolkit/MiText.h"

GroupViewAdapter::GroupViewAdapter() : StripViewAdapter(1, 0.09) {
    m_badge = addChild(new AvatarUI(0.1));
    m_badge->setLocationX(0.04);
    m_badge->setVerticalCenter();
    m_title = addText(QString(), 0.045, Palette::Text);
    m_title->setLocationX(0.18);
}

void GroupViewAdapter::setView(int position) {
    const QJsonObject group = getData().at(position).toObject();
    const bool classGroup = JsonFields::text(group, "type") == QLatin1String("class");
    m_badge->setName(classGroup ? QStringLiteral("班") : QStringLiteral("群"));
    m_title->setText(JsonFields::text(group, "title"));
    // Centred after the text is set, so that the new text's height counts.
    m_title->setVerticalCenter();
}
