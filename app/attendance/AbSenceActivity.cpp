/*
 * Collects a class and two dates, sends the statistics query and opens the result screen that fits
 * the query type. chooseClass stores only the position picked in the dialog, and submit uses it as
 * an index into DataManager::classData(), so the dialog's options and that list must be in the
 * same order. m_sending lets one query through at a time, and the result travels to the next
 * screen as its param.
 */
#include "AbSenceActivity.h"

#include "AbSenceParam.h"
#include "AbSenceResult2Activity.h"
#include "AbSenceResultActivity.h"
#include "AbSenceResultParam.h"
#include "dialogs/SelectClassDialog.h"
#include "net/api/AttendanceApi.h"
#include "shell/CommonFunc.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/JsonFields.h"
#include "widgets/FormFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"

namespace {
constexpr double kGap = 0.03;
} // namespace

AbSenceActivity::AbSenceActivity() : BaseActivity(Palette::White) {
    _classText = FormFieldUI::choice(QStringLiteral("选择班级"), QStringLiteral("选择班级"));
    _classText->tapFunc = [this] { chooseClass(); };
    _startText =
        FormFieldUI::date(QStringLiteral("开始日期"), CommonFunc::today(), Styles::LightField);
    _endText =
        FormFieldUI::date(QStringLiteral("结束日期"), CommonFunc::today(), Styles::LightField);
    FormFieldUI::stack(this, {_classText, _startText, _endText},
                       Global::calH(Metrics::TitleBarHeight + kGap), kGap);
    _submit = Styles::button(this, QStringLiteral("提交"));
    _submit->setBelow(_endText, kGap + 0.02);
    _submit->setName(QStringLiteral("submit"));
    _submit->clickFunc = [this](MiEvent &) { submit(); };
}

void AbSenceActivity::init() {
    BaseActivity::init();
    const AbSenceParam p = AbSenceParam::fromParam(param);
    setTitle(p.title);
    m_type = p.type;
    // A query still pending from an earlier opening must not block this one.
    m_sending = false;
    _classIndex = -1;
    _classText->showPrompt();
}

void AbSenceActivity::chooseClass() {
    Global::showDialog<SelectClassDialog>([this](const QVariantList &args) {
        const QStringList options = args.value(0).toStringList();
        const int position = args.value(1).toInt();
        // An answer without options yields an empty list, so even position 0 is turned down here
        // and the earlier choice stays.
        if (position < 0 || position >= options.size())
            return;
        _classIndex = position;
        _classText->setValue(options.at(position));
    });
}

void AbSenceActivity::submit() {
    const QJsonArray &classes = DataManager::classData();
    // -1 stands for no choice yet. The upper bound is checked too, because the index was validated
    // against the dialog's options and not against this list.
    if (_classIndex < 0 || _classIndex >= classes.size()) {
        Global::showMsg(QStringLiteral("请选择班级"));
        return;
    }
    if (m_sending)
        return;
    m_sending = true;
    const int cid = JsonFields::integer(classes.at(_classIndex).toObject(), "cid");
    // The name and the type are copied when the query goes out, so the result is labelled and
    // routed as it was asked for, even if the form changes before the answer arrives.
    const QString className = _classText->value();
    const int type = m_type;
    // The dates go as shown; the server judges the range.
    AttendanceApi::getDaistat(Global::v_selectedSchool(), cid,
                              type == AbSenceParam::PerChild ? AttendanceApi::PerChild
                                                             : AttendanceApi::PerDay,
                              _startText->valueText()->text(), _endText->valueText()->text())
        .send(openingGuard(),
              [this, className, type](const ApiAnswer<ApiList<AbsenceStat>> &answer) {
                  // Lowered ahead of the returns below, so the form can be submitted again whether
                  // the query succeeded or not.
                  m_sending = false;
                  if (answer.refused())
                      Global::showMsg(answer.msgOr(QStringLiteral("统计失败")));
                  emit answered();
                  if (!answer.ok())
                      return;
                  const QVariantMap result =
                      AbSenceResultParam{AbsenceStat::toJson(answer->items), className}.toParam();
                  // Any type other than PerChild, including the 0 read from a param without a
                  // type, counts as per day, just as in the request above.
                  if (type == AbSenceParam::PerChild)
                      Global::openActivity<AbSenceResult2Activity>(result);
                  else
                      Global::openActivity<AbSenceResultActivity>(result);
              });
}
