/*
 * Builds a form of two captioned fields and a save button, stacked by placing each part below the
 * one before it. init() empties the title and opens the native content field, and onDispose()
 * closes that field again. save() checks both fields, appends the memo to the store under the
 * current user's mobile number and moves on to the memo list.
 */
#include "AddMemoActivity.h"

#include "MemoActivity.h"
#include "MemoStore.h"
#include "shell/CommonFunc.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "shell/Styles.h"
#include "widgets/NativeFieldUI.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

namespace {
constexpr double kTitleBoxHeight = 0.07;
constexpr double kContentHeight = 0.5;
constexpr double kGap = 0.015;
} // namespace

AddMemoActivity::AddMemoActivity() : BaseActivity(Palette::White) {
    const FieldStyle &style = Styles::InputField;
    MiText *titleCaption = Styles::text(this, QStringLiteral("请输入标题"), style.caption);
    titleCaption->setLocation((1 - Metrics::FormWidth) / 2, Metrics::TitleBarHeight + 0.02);
    MiUI *titleBox = addUI(Metrics::FormWidth, kTitleBoxHeight, Palette::White, Palette::Border);
    titleBox->setHorizontalCenter();
    titleBox->setBelow(titleCaption, kGap);
    _title = titleBox->addTextInput(QString(), style.value.size, style.value.color);
    // The input is narrower than its box by the style's inset on both sides, so the text keeps
    // clear of the border.
    _title->changeSize(Metrics::FormWidth - 2 * style.valueX, kTitleBoxHeight * 0.8);
    _title->setLocationX(style.valueX);
    _title->setVerticalCenter();

    MiText *contentCaption = Styles::text(this, QStringLiteral("输入内容"), style.caption);
    contentCaption->setX(titleCaption->x());
    contentCaption->setBelow(titleBox, 0.025);
    _content = addChild(new NativeFieldUI(Metrics::FormWidth, kContentHeight, 10));
    _content->setHorizontalCenter();
    _content->setBelow(contentCaption, kGap);

    _save = Styles::button(this, QStringLiteral("保存"), Styles::WideButton);
    _save->setName(QStringLiteral("save"));
    _save->setBelow(_content, 0.03);
    _save->clickFunc = [this](MiEvent &) { save(); };
}

void AddMemoActivity::init() {
    BaseActivity::init();
    setTitle(QStringLiteral("添加备忘录"));
    _title->setText(QString());
    _content->open();
}

void AddMemoActivity::save() {
    // Nothing trimmed: a title of spaces is a title.
    const QString title = _title->text();
    // The checks stop at the first empty field, so with both empty only the title's message shows.
    if (title.isEmpty()) {
        Global::showMsg(QStringLiteral("请填写标题"));
        return;
    }
    const QString content = _content->text();
    if (content.isEmpty()) {
        Global::showMsg(QStringLiteral("请填写内容"));
        return;
    }
    // Stored before the list opens, because MemoActivity reads the store in its init(); in the
    // other order the list could lack the new memo.
    MemoStore::append(Session::current().user().mobile,
                      MemoStore::memo(title, content, CommonFunc::nowToUnix()));
    finish();
    Global::openActivity<MemoActivity>();
}

void AddMemoActivity::onDispose() {
    _content->close();
}
