/*
 * Shows one class member in six captioned lines, the last three with a call icon. The constructor
 * builds the lines once; each init looks the member up in the cache by the id from the parameter,
 * lets details turn the record into display texts, and writes them into the existing lines. A call
 * icon carries its number in its own name, and the tap handler reads it back from there.
 */
#include "PhoneDetailActivity.h"

#include "PhoneDetailParam.h"
#include "device/Telephone.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "shell/Styles.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kLineHeight = 0.11;
constexpr double kCallZone = 0.16;
const char *const kCaptions[] = {"学生姓名",     "性别",         "出生日期",
                                 "父亲联系方式", "母亲联系方式", "其他联系方式"};
// Each call icon's name starts with its contact's letter; the number follows the "_".
const char *const kCallPrefix[] = {"f_", "m_", "o_"};
constexpr TextStyle kCaption{0.04, Palette::TextLight};
constexpr TextStyle kValue{0.05, Palette::Text};
} // namespace

PhoneDetailActivity::Details PhoneDetailActivity::details(const std::optional<QJsonObject> &record,
                                                          bool teacher) {
    // All texts start empty, so an unknown id leaves the lines blank and the call icons hidden.
    // For anyone but a teacher the early return below keeps the contacts in that state.
    Details d;
    if (!record)
        return d;
    d.name = JsonFields::text(*record, "realname");
    d.sex = JsonFields::integer(*record, "sex") == 1 ? QStringLiteral("男") : QStringLiteral("女");
    d.birth = JsonFields::text(*record, "birth");
    if (!teacher)
        return d;
    for (int i = 0; i < 3; ++i) {
        // The keys run from mobile1 to mobile3. If mobile2 is empty, the mother's contact becomes
        // {"无", ""}: the line has a text, but its icon stays hidden.
        const QString number =
            JsonFields::text(record->value(QStringLiteral("mobile%1").arg(i + 1)));
        // The father's line shows his number as it is; the others say when there is none.
        d.contacts[i] = {number.isEmpty() && i > 0 ? QStringLiteral("无") : number, number};
    }
    return d;
}

PhoneDetailActivity::PhoneDetailActivity() : BaseActivity(Palette::White) {
    _scroll = addChild(new MiScrollView(1, Metrics::BodyHeight));
    _scroll->setLocationY(Metrics::TitleBarHeight);
    auto *content = new MiUI(1, kLineHeight * 6);
    for (int i = 0; i < 6; ++i) {
        MiUI *line = content->addUI(1, kLineHeight);
        line->setLocationY(kLineHeight * i);
        MiText *caption = Styles::text(line, QString::fromUtf8(kCaptions[i]), kCaption);
        caption->setLocation(0.04, 0.02);
        _values[i] = Styles::text(line, QString(), kValue);
        _values[i]->setLocation(0.04, 0.055);
        MiUI *rule = line->addUI(0.92, 0, Palette::Border);
        rule->setSize(rule->width(), 1);
        rule->update();
        rule->setLocationX(0.04);
        rule->setToParentBottom();
        if (i < 3)
            continue;
        MiUI *call = Styles::iconZone(line, kCallZone, kLineHeight,
                                      QStringLiteral("drawable_ic_phone"), 0.06, 0.05);
        call->setToParentRight();
        call->clickFunc = [](MiEvent &e) {
            // The name "f_123" dials "123"; a bare "f_" has nothing after the underscore and dials
            // nothing.
            const QString number = e.currentName().section(QLatin1Char('_'), 1);
            if (!number.isEmpty())
                Telephone::current().call(number);
        };
        _calls[i - 3] = call;
    }
    _scroll->add(content);
}

void PhoneDetailActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("成员信息"));
    const int id = PhoneDetailParam::fromParam(param).id;
    const Details d = details(DataManager::getStudentById(id), Global::isTeacher());
    const QString texts[] = {d.name, d.sex, d.birth};
    for (int i = 0; i < 3; ++i)
        _values[i]->setText(texts[i]);
    for (int i = 0; i < 3; ++i) {
        _values[i + 3]->setText(d.contacts[i].value);
        _calls[i]->setName(QString::fromLatin1(kCallPrefix[i]) + d.contacts[i].number);
        _calls[i]->setVisible(!d.contacts[i].number.isEmpty());
    }
    _scroll->setOrginY();
}
