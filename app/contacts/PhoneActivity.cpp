/*
 * Hosts the class directory below the title bar and turns a tapped row's name into the member id
 * that the details screen loads by. The constructor wires the taps; init sets the add button's
 * visibility and starts the load.
 */
#include "PhoneActivity.h"

#include "AddPhoneActivity.h"
#include "PhoneDetailActivity.h"
#include "PhoneDetailParam.h"
#include "PhoneUI.h"
#include "shell/Global.h"
#include "shell/Styles.h"

PhoneActivity::PhoneActivity() {
    _phone = addChild(new PhoneUI(false, 1, false));
    _phone->setLocationY(Metrics::TitleBarHeight);
    _phone->cellClickFunc = [](MiEvent &e) {
        const int id = memberId(e.currentTarget ? e.currentTarget->name() : QString());
        if (id != 0)
            Global::openActivity<PhoneDetailActivity>(PhoneDetailParam{id}.toParam());
    };
    _add = Styles::titleButton(_titleLayout, QStringLiteral("drawable_ic_add_fff"));
    _add->setName(QStringLiteral("add"));
    _add->clickFunc = [](MiEvent &) { Global::openActivity<AddPhoneActivity>(); };
}

void PhoneActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("班级成员"));
    _add->setVisible(Global::isTeacher());
    _phone->init();
}

int PhoneActivity::memberId(const QString &rowName) {
    if (!rowName.startsWith(QLatin1String("s_")))
        return 0;
    // Text that is no number converts to 0, so "s_12" gives 12, while "s_class3" gives 0 and opens
    // nothing.
    return rowName.section(QLatin1Char('_'), 1).toInt();
}
