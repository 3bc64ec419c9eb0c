/*
 * A form that registers a new pupil in the user's class. The constructor builds the fields and
 * lays them out in rows; on a tap, save gathers them with entry, has check turn them into a
 * request form or a message, and sends the form. When the server accepts it, the screen closes,
 * the cached pupils are dropped and the contacts open again. m_sending spans the time from sending
 * to the answer and holds back further taps.
 */
#include "AddPhoneActivity.h"

#include "PhoneActivity.h"
#include "PhoneFragment.h"
#include "dialogs/GenderSelectDialog.h"
#include "dialogs/OtherConcatDialog.h"
#include "dialogs/SchoolYearDialog.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiScrollView.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <vector>

namespace {
constexpr double kGap = 0.015;
constexpr double kBoxHeight = 0.06;
// Half of what the form leaves free, so the fields are centred.
constexpr double kMargin = (1 - Metrics::FormWidth) / 2;
constexpr double kColumnGap = 0.04;
// Two half fields and the gap between them are exactly as wide as one full field.
constexpr double kHalfWidth = (Metrics::FormWidth - kColumnGap) / 2;

// A list dialog's choice becomes the field's text.
template <class Dialog> void chooseInto(FormFieldUI *field) {
    field->tapFunc = [field] {
        // The dialog answers with its list of options and the chosen position. A position outside
        // the list leaves the field as it was.
        Global::showDialog<Dialog>([field](const QVariantList &args) {
            const QStringList options = args.value(0).toStringList();
            const int position = args.value(1).toInt();
            if (position >= 0 && position < options.size())
                field->setValue(options.at(position));
        });
    };
}
} // namespace

// Uses nothing but its arguments and stops at the first problem, so one message is shown at a
// time, in the order of the tests. The result holds either a form or a message. The mother's and
// the other number may stay empty.
AddPhoneActivity::Checked AddPhoneActivity::check(const Entry &e, const LoginUser &user) {
    if (e.nid.isEmpty())
        return {std::nullopt, QStringLiteral("请填写学号")};
    if (e.realname.isEmpty())
        return {std::nullopt, QStringLiteral("请填写学生姓名")};
    if (e.father.isEmpty())
        return {std::nullopt, QStringLiteral("父亲的联系方式必须填写")};
    // The field holds the date as text; text that does not parse counts as not chosen.
    const std::optional<QDate> birth = FormFieldUI::parseDate(e.birth);
    if (!birth)
        return {std::nullopt, QStringLiteral("请选择正确的出生日期")};
    PupilForm form;
    form.nid = e.nid;
    form.realname = e.realname;
    // Whatever is not exactly "男" is sent as 2, so the dialog's option has to match this text.
    form.sex = e.sex == QStringLiteral("男") ? 1 : 2;
    form.birth = CommonFunc::dateToUnix(*birth);
    // Text that is no number would give 0; the field starts with "2015" and changes through the
    // year dialog.
    form.regyear = e.regyear.toInt();
    // The class comes from the logged-in user and not from the form, so a pupil is added to the
    // user's own class.
    form.cid = user.cid;
    form.mobile1 = e.father;
    form.mobile2 = e.mother;
    form.parent3 = e.relation;
    form.mobile3 = e.other;
    form.userline = user.realname;
    return {form, QString()};
}

AddPhoneActivity::AddPhoneActivity() : BaseActivity(Palette::White) {
    _scroll = addChild(new MiScrollView(1, Metrics::BodyHeight));
    _scroll->setLocationY(Metrics::TitleBarHeight);
    // The height is unknown until the rows are placed; it is set further down, before the form
    // goes into the scroll view.
    auto *form = new MiUI(1, 0, Palette::White);

    // Short choices go two to a row, so that the whole form and its button fit the screen.
    FieldStyle wide = Styles::SelectField;
    wide.height = kBoxHeight;
    FieldStyle half = wide;
    half.width = kHalfWidth;
    FieldStyle wideInput = Styles::InputField;
    wideInput.height = kBoxHeight;
    FieldStyle halfInput = wideInput;
    halfInput.width = kHalfWidth;

    _fields[Nid] = FormFieldUI::input(QStringLiteral("学号"), wideInput);
    _fields[Name] = FormFieldUI::input(QStringLiteral("学生姓名"), wideInput);
    _fields[Sex] = FormFieldUI::choice(QStringLiteral("性别"), QString(), half);
    _fields[Sex]->setValue(QStringLiteral("男"));
    chooseInto<GenderSelectDialog>(_fields[Sex]);
    _fields[RegYear] = FormFieldUI::choice(QStringLiteral("入学年份"), QString(), half);
    _fields[RegYear]->setValue(QStringLiteral("2015"));
    chooseInto<SchoolYearDialog>(_fields[RegYear]);
    _fields[Birth] = FormFieldUI::date(QStringLiteral("出生日期"), QDate(2010, 10, 10), wide);
    _fields[Father] = FormFieldUI::input(QStringLiteral("父亲联系电话"), wideInput, true);
    _fields[Mother] = FormFieldUI::input(QStringLiteral("母亲联系电话"), wideInput, true);
    // Until a relation is chosen the box says what it is for, and that text is sent.
    _fields[Relation] = FormFieldUI::choice(QStringLiteral("选择其他联系方式"), QString(), half);
    _fields[Relation]->setValue(QStringLiteral("其他联系方式"));
    chooseInto<OtherConcatDialog>(_fields[Relation]);
    _fields[Other] = FormFieldUI::input(QString(), halfInput, true);

    // Sets the order on the screen; a field missing here would be created but not shown.
    const std::vector<std::vector<Field>> rows = {{Nid},    {Name},   {Sex, RegYear},   {Birth},
                                                  {Father}, {Mother}, {Relation, Other}};
    qreal y = Global::calH(kGap);
    for (const auto &row : rows) {
        qreal height = 0;
        for (size_t i = 0; i < row.size(); ++i) {
            FormFieldUI *field = _fields[row[i]];
            form->addChild(field);
            // The first field of a row starts at the margin, the second a half width and a gap
            // further on, so it ends where a full-width field does.
            field->setX(Global::calW(kMargin + i * (kHalfWidth + kColumnGap)));
            field->setY(y);
            // The tallest field of the row decides where the next row starts.
            height = qMax(height, field->height());
        }
        y += height + Global::calH(kGap);
    }
    _save = Styles::button(form, QStringLiteral("保存"));
    _save->setY(y + Global::calH(kGap));
    _save->setName(QStringLiteral("save"));
    _save->clickFunc = [this](MiEvent &) { save(); };
    form->setSize(form->width(), _save->y() + _save->height() + Global::calH(kGap));
    form->update();
    _scroll->add(form);
}

void AddPhoneActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("新建班级成员"));
    // A new opening starts free to send, even if an earlier one closed before its answer came. The
    // fields are not cleared here.
    m_sending = false;
    _scroll->setOrginY();
}

AddPhoneActivity::Entry AddPhoneActivity::entry() const {
    Entry e;
    e.nid = _fields[Nid]->value();
    e.realname = _fields[Name]->value();
    // Choice and date fields are read from the text they display, the input fields through value.
    e.sex = _fields[Sex]->valueText()->text();
    e.birth = _fields[Birth]->valueText()->text();
    e.regyear = _fields[RegYear]->valueText()->text();
    e.father = _fields[Father]->value();
    e.mother = _fields[Mother]->value();
    e.relation = _fields[Relation]->valueText()->text();
    e.other = _fields[Other]->value();
    return e;
}

void AddPhoneActivity::save() {
    const Checked checked = check(entry(), Session::current().user());
    if (!checked.form) {
        Global::showMsg(checked.message);
        return;
    }
    // One registration at a time: a second tap while the first is under way sends nothing.
    if (m_sending)
        return;
    m_sending = true;
    AccountApi::addSduteCon(*checked.form)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            // Released whatever the answer is, so the user can try again after a failure.
            m_sending = false;
            // A refusal shows the server's own message, or the fixed text if it has none. Other
            // failures show nothing here; both leave the form open with its entries.
            if (answer.refused())
                Global::showMsg(answer.msgOr(QStringLiteral("添加学生失败")));
            if (!answer.ok())
                return;
            // This screen closes before the contacts are opened below.
            finish();
            // Both directories list the new child from the next load.
            DataManager::studentData().reset();
            // The contacts page may not exist at this moment; if it does, it is set up again to
            // show the new pupil.
            if (PhoneFragment *contacts = PhoneFragment::getInstance())
                contacts->init();
            Global::openActivity<PhoneActivity>();
            // After the loads, whose loading message would replace it at once.
            Global::showMsg(QStringLiteral("添加学生成功"));
        });
}
