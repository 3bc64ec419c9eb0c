#include "AppScreens.h"

#include "Global.h"
#include "account/LoginActivity.h"

void AppScreens::createDialogs() {
    // In this order, each as it is built: GenderSelectDialog, SchoolYearDialog,
    // OtherConcatDialog, AskForLeaveTypeDialog, SelectClassPhotoDialog, ImageBrowseDialog,
    // SelectCalendarDialog, SelectClassDialog, SelectPhotoToDialog, NewVersionDialog.
}

void AppScreens::createActivities() {
    Global::registerActivity(new LoginActivity());
    // Then, in this order, each as it is built: MainActivity, WebViewActivity,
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
    // GroupDetailActivity, AddGroupActivity, ChatActivity, FriendInfoActivity,
    // SelectFriendActivity, CardInfoActivity.
}
