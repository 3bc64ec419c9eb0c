/*
 * Builds one row of the member grid with its widgets made up front, then refills it in place. The
 * constructor lays out four disc-and-name columns and one plus that the columns share; setData()
 * hides or empties them and then shows what the entries call for, so a reused row carries nothing
 * over. The owner sets groupId and addFunc itself, as setData() touches neither.
 */
#include "GroupMemberCell.h"

#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "widgets/AvatarUI.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kSlot = 1.0 / GroupMemberCell::Slots; // of the width
constexpr double kAvatar = 0.11;                       // of the width
constexpr double kTop = 0.008;                         // of the height
} // namespace

GroupMemberCell::GroupMemberCell() : MiUI(1, Height, Palette::White) {
    const qreal slotW = Global::calW(kSlot);
    for (int i = 0; i < Slots; ++i) {
        AvatarUI *avatar = addChild(new AvatarUI(kAvatar));
        // Half the space the disc leaves goes on its left: with columns of 0.25 and a disc of 0.11
        // of the width, column 1 puts its disc at 0.25 + 0.07 = 0.32.
        avatar->setPos(slotW * i + (slotW - avatar->width()) / 2, Global::calH(kTop));
        m_avatars[i] = avatar;
        MiText *name = addText(QString(), 0.032, Palette::TextMid);
        name->setAutoSize(false);
        name->setSize(kSlot, 0.03);
        name->setAlign(QStringLiteral("center"));
        name->setPos(slotW * i, avatar->y() + avatar->height() + Global::calH(0.004));
        m_names[i] = name;
    }
    // The plus: a framed square the size of a disc.
    m_add = addUI(kAvatar, 0, Palette::White, Palette::Border, 1, 0);
    m_add->setSize(m_avatars[0]->width(), m_avatars[0]->height());
    m_add->setBorder(Palette::Border, 1, Global::calW(0.015));
    m_add->setName(QStringLiteral("add"));
    MiImage *plus = m_add->addImage(0.06, 0.04, MiImage::FitWidth);
    plus->setDrawable(QStringLiteral("drawable_new_note_add_ic"));
    plus->setHorizontalCenter();
    plus->setVerticalCenter();
    m_add->setButtonMode(true);
    // groupId is read at the tap, so a reused row reports the group it was given last.
    m_add->clickFunc = [this](MiEvent &) {
        if (addFunc)
            addFunc(groupId);
    };
    m_add->setVisible(false);
}

void GroupMemberCell::setData(const QJsonArray &entries, const QString &type) {
    // The new entries may be fewer than the last ones, so all four slots are cleared first: with
    // two entries, slots 2 and 3 stay blank.
    for (int i = 0; i < Slots; ++i) {
        m_avatars[i]->setVisible(false);
        m_names[i]->setText(QString());
    }
    m_add->setVisible(false);
    const qreal slotW = Global::calW(kSlot);
    for (int i = 0; i < Slots && i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        if (JsonFields::integer(entry, "mid") > 0) {
            const QString name = JsonFields::text(entry, "realname");
            m_avatars[i]->setName(name);
            m_avatars[i]->setVisible(true);
            m_names[i]->setText(name);
        } else if (type != QLatin1String("class")) {
            // The single plus moves to the slot of the add entry, level with the discs.
            m_add->setPos(slotW * i + (slotW - m_add->width()) / 2, m_avatars[i]->y());
            m_add->setVisible(true);
        }
    }
}

QStringList GroupMemberCell::shownNames() const {
    QStringList names;
    for (const MiText *name : m_names)
        names << name->text();
    return names;
}
