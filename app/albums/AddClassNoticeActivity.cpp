/*
 * Fills in what a picture form leaves open for a class notice: the prompts, the required fields
 * and the request that posts it. Once the uploads are over, the addresses go out with the title,
 * the text and the user's real name, and sent handles the answer with the notice list as the next
 * screen.
 */
#include "AddClassNoticeActivity.h"

#include "ClassNoticeActivity.h"

#include "net/api/ClassNewsApi.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "widgets/NativeFieldUI.h"

AddClassNoticeActivity::AddClassNoticeActivity()
    : PhotoFormActivity(QStringLiteral("请输入标题"), QStringLiteral("输入内容"), 8) {
    addPhotosAndSave(textField());
}

void AddClassNoticeActivity::init() {
    PhotoFormActivity::init();
    setTitle(QStringLiteral("新建班级通知"));
}

QString AddClassNoticeActivity::check() const {
    // The title comes first, so with both fields empty the user is told about the title only.
    if (titleText().isEmpty())
        return QStringLiteral("请填写通知标题");
    if (bodyText().isEmpty())
        return QStringLiteral("请填写通知内容");
    return {};
}

void AddClassNoticeActivity::uploading() {
    Global::showMsg(QStringLiteral("图片上传中..."), false);
}

void AddClassNoticeActivity::uploaded(const QStringList &addresses) {
    // Takes down the message that uploading put up.
    Global::hideMsg();
    ClassNewsApi::addNoticeCon(Global::v_selectedClass(), titleText(), bodyText(), addresses,
                               Session::current().user().realname)
        .send(openingGuard(), [this](const ApiAnswer<ApiDone> &answer) {
            sent(answer, [] { Global::openActivity<ClassNoticeActivity>(); });
        });
}
