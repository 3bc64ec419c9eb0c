/*
 * Lays out the name box and the button once, resets them at each opening and sends the request
 * that creates the group. The button and the Return key both lead to create(), which checks the
 * name, disables the button while the request runs and, on success, finishes this page before
 * opening GroupActivity.
 */
#include "AddGroupActivity.h"

#include "GroupActivity.h"

#include "net/api/SocialApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QLineEdit>

AddGroupActivity::AddGroupActivity() {
    MiText *label = Styles::text(this, QStringLiteral("输入群名称"), {0.04, Palette::TextMid});
    label->setLocation(0.04, Metrics::TitleBarHeight + 0.025);

    MiUI *box = addUI(Metrics::FormWidth, 0.07, Palette::White, Palette::Border, 1, 0.01);
    box->setHorizontalCenter();
    box->setBelow(label, 0.015);
    _title = box->addTextInput(QString(), 0.045, Palette::Text);
    _title->changeSize(Metrics::FormWidth - 0.04, 0.06);
    _title->setLocationX(0.02);
    _title->setVerticalCenter();
    // The field stops input at the same limit that checkTitle tests.
    _title->lineEdit()->setMaxLength(MaxTitle);

    _create = Styles::button(this, QStringLiteral("添加群"));
    _create->setBelow(box, 0.04);
    _create->clickFunc = [this](MiEvent &) { create(); };
    connect(_title->lineEdit(), &QLineEdit::returnPressed, this, &AddGroupActivity::create);
}

void AddGroupActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("创建群"));
    _title->setText(QString());
    _create->setEnabled(true);
}

// Judges the trimmed name, so blanks alone count as empty and outer spaces do not use up the
// limit. size() counts UTF-16 units, so an emoji can count as two.
QString AddGroupActivity::checkTitle(const QString &title) {
    const QString name = title.trimmed();
    if (name.isEmpty())
        return QStringLiteral("请填写群名称");
    if (name.size() > MaxTitle)
        return QStringLiteral("群名称不能超过%1个字").arg(MaxTitle);
    return {};
}

void AddGroupActivity::create() {
    // The Return key does not go through the button, so its disabled state has to be tested here
    // too.
    if (!_create->isEnabled())
        return; // the group is being created
    if (const QString problem = checkTitle(_title->text()); !problem.isEmpty()) {
        Global::showMsg(problem);
        return;
    }
    _create->setEnabled(false);
    // Trimmed again, since checkTitle returns only a problem text and not the cleaned name.
    SocialApi::addClubCon(Session::current().user().mid, _title->text().trimmed())
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Enabled whatever the outcome, so that a failed or refused attempt can be repeated
            // with the typed name still in place.
            _create->setEnabled(true);
            if (answer.failed())
                return;
            if (answer.refused()) {
                Global::showMsg(answer.msgOr(QStringLiteral("创建群失败")));
                return;
            }
            finish();
            Global::openActivity<GroupActivity>();
        });
}
