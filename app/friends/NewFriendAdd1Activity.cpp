/*
 * Shows the found member and hands the same row on to the screen that writes the request. init()
 * fills m_row from param, and the button passes that row on unchanged.
 */
#include "NewFriendAdd1Activity.h"

#include "NewFriendAdd2Activity.h"

#include "shell/Global.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

NewFriendAdd1Activity::NewFriendAdd1Activity() {
    MiUI *strip = addUI(1, 0.1, Palette::White);
    strip->setLocationY(Metrics::TitleBarHeight + 0.02);
    _person = strip->addText(QString(), 0.05, Palette::Text);
    _person->setLocationX(0.04);

    _add = Styles::button(this, QStringLiteral("添加到通讯录"));
    _add->setBelow(strip, 0.04);
    _add->clickFunc = [this](MiEvent &) {
        // Copied before finish(), so that what is passed on does not depend on what closing does
        // to this page.
        const FriendRequestRow row = m_row;
        finish();
        Global::openActivity<NewFriendAdd2Activity>(row.toParam());
    };
}

QString NewFriendAdd1Activity::personLine(const FriendRequestRow &row) {
    return row.name + QLatin1Char(' ') + row.mobile;
}

void NewFriendAdd1Activity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("新的朋友"));
    m_row = FriendRequestRow::fromParam(param);
    _person->setText(personLine(m_row));
    _person->setVerticalCenter();
}
