#include "AppScreens.h"

#include "account/LoginActivity.h"
#include "chat/ChatActivity.h"
#include "device/ImageBrowseDialog.h"
#include "dialogs/AskForLeaveTypeDialog.h"
#include "dialogs/GenderSelectDialog.h"
#include "dialogs/OtherConcatDialog.h"
#include "dialogs/SchoolYearDialog.h"
#include "dialogs/SelectCalendarDialog.h"
#include "dialogs/SelectClassDialog.h"
#include "home/MainActivity.h"

#include "toolkit/MiMessage.h"

Global::StartUp AppScreens::startUp() {
    return {&AppScreens::createDialogs, &AppScreens::createActivities, typeid(LoginActivity)};
}

void AppScreens::createDialogs() {
    // Toolkit widgets (the lists' paging prompts) speak through the message overlay.
    MiMessage::install([](const QString &text) { Global::showMsg(text); });

    // In this order: GenderSelectDialog, SchoolYearDialog, OtherConcatDialog,
    // AskForLeaveTypeDialog, SelectClassPhotoDialog, ImageBrowseDialog, SelectCalendarDialog,
    // SelectClassDialog, SelectPhotoToDialog, NewVersionDialog; each as it is built.
    Global::registerDialog(new GenderSelectDialog());
    Global::registerDialog(new SchoolYearDialog());
    Global::registerDialog(new OtherConcatDialog());
    Global::registerDialog(new AskForLeaveTypeDialog());
    // SelectClassPhotoDialog
    Global::registerDialog(new ImageBrowseDialog());
    Global::registerDialog(new SelectCalendarDialog());
    Global::registerDialog(new SelectClassDialog());
    // SelectPhotoToDialog, NewVersionDialog
}

void AppScreens::createActivities() {
    Global::registerActivity(new LoginActivity());
    Global::registerActivity(new MainActivity());
    // Then, in this order, each as it is built: WebViewActivity,
    // SettingActivity, EditPwdStep1Activity, EditPwdStep2Activity, EditPwdStep3Activity,
    // AttendanceActivity, MemoActivity, AddMemoActivity, PhoneActivity, SelectPhoneActivity,
    // ClassNoticeActivity, AddClassNoticeActivity, CookBookActivity, CookBookDetailActivity,
    // ArticleActivity, AddPhoneActivity, PhoneDetailActivity, AttendanceDailyActivity,
    // AttendanceDailyOptActivity, OnlineAskForLeaveActivity, AbSenceActivity,
    // AbSenceResultActivity, AbSenceResult2Activity, AbSenceResultDetailActivity,
    // AbSenceResult2DetailActivity, CheckAskForLeaveActivity, AskForLeaveDetailActivity,
    // ClassPhotoActivity, ClassPhotoBrowserActivity, ClassPhotoLookActivity,
    // AddClassPhotoActivity, MyLessonActivity, GroupActivity, NewFriendActivity,
    // NewFriendAdd1Activity, NewFriendAdd2Activity, NewFriendAcceptActivity,
    // GroupDetailActivity, AddGroupActivity,
    Global::registerActivity(new ChatActivity());
    // FriendInfoActivity, SelectFriendActivity, CardInfoActivity.
}
