/*
 * Builds the application's dialogs and screens and hands each one to the shell's registry in
 * Global. startUp() only gathers the two creation functions and the type of the login screen into
 * one value; nothing is constructed until the receiver of that value calls the functions. Both
 * functions are plain sequences of construct-and-register statements, so the written order is also
 * the order in which constructors run. Afterwards screens reach each other by type through Global,
 * as the login and password screens do, and no pointer is kept here.
 */
#include "AppScreens.h"

#include "account/EditPwdStep1Activity.h"
#include "account/EditPwdStep2Activity.h"
#include "account/EditPwdStep3Activity.h"
#include "account/LoginActivity.h"
#include "account/SettingActivity.h"
#include "albums/AddClassNoticeActivity.h"
#include "albums/AddClassPhotoActivity.h"
#include "albums/ArticleActivity.h"
#include "albums/ClassNoticeActivity.h"
#include "albums/ClassPhotoActivity.h"
#include "albums/ClassPhotoBrowserActivity.h"
#include "albums/ClassPhotoLookActivity.h"
#include "attendance/AbSenceActivity.h"
#include "attendance/AbSenceResult2Activity.h"
#include "attendance/AbSenceResult2DetailActivity.h"
#include "attendance/AbSenceResultActivity.h"
#include "attendance/AbSenceResultDetailActivity.h"
#include "attendance/AskForLeaveDetailActivity.h"
#include "attendance/AttendanceActivity.h"
#include "attendance/AttendanceDailyActivity.h"
#include "attendance/AttendanceDailyOptActivity.h"
#include "attendance/CardInfoActivity.h"
#include "attendance/CheckAskForLeaveActivity.h"
#include "attendance/OnlineAskForLeaveActivity.h"
#include "chat/ChatActivity.h"
#include "contacts/AddPhoneActivity.h"
#include "contacts/PhoneActivity.h"
#include "contacts/PhoneDetailActivity.h"
#include "contacts/SelectPhoneActivity.h"
#include "daily/AddMemoActivity.h"
#include "daily/CookBookActivity.h"
#include "daily/CookBookDetailActivity.h"
#include "daily/MemoActivity.h"
#include "daily/MyLessonActivity.h"
#include "device/ImageBrowseDialog.h"
#include "dialogs/AskForLeaveTypeDialog.h"
#include "dialogs/GenderSelectDialog.h"
#include "dialogs/NewVersionDialog.h"
#include "dialogs/OtherConcatDialog.h"
#include "dialogs/SchoolYearDialog.h"
#include "dialogs/SelectCalendarDialog.h"
#include "dialogs/SelectClassDialog.h"
#include "dialogs/SelectClassPhotoDialog.h"
#include "dialogs/SelectPhotoToDialog.h"
#include "friends/AddGroupActivity.h"
#include "friends/FriendInfoActivity.h"
#include "friends/GroupActivity.h"
#include "friends/GroupDetailActivity.h"
#include "friends/NewFriendAcceptActivity.h"
#include "friends/NewFriendActivity.h"
#include "friends/NewFriendAdd1Activity.h"
#include "friends/NewFriendAdd2Activity.h"
#include "friends/SelectFriendActivity.h"
#include "home/MainActivity.h"
#include "web/WebViewActivity.h"

#include "toolkit/MiMessage.h"

Global::StartUp AppScreens::startUp() {
    return {&AppScreens::createDialogs, &AppScreens::createActivities, typeid(LoginActivity)};
}

// The message handler goes in before the first constructor runs, so a toolkit widget built further
// down already has somewhere to send its text. The handler captures nothing and therefore depends
// on no object's lifetime. Each dialog is passed on as a raw pointer straight from new; this
// function neither stores nor deletes it.
void AppScreens::createDialogs() {
    // Toolkit widgets (the lists' paging prompts) speak through the message overlay.
    MiMessage::install([](const QString &text) { Global::showMsg(text); });

    // In this order: GenderSelectDialog, SchoolYearDialog, OtherConcatDialog,
    // AskForLeaveTypeDialog, SelectClassPhotoDialog, ImageBrowseDialog, SelectCalendarDialog,
    // SelectClassDialog, SelectPhotoToDialog, NewVersionDialog; each as it is built.
    Global::registerDialog(new GenderSelectDialog());
    // Every statement finishes before the next begins: when this constructor runs,
    // GenderSelectDialog is already registered, while the dialogs below do not exist yet.
    Global::registerDialog(new SchoolYearDialog());
    Global::registerDialog(new OtherConcatDialog());
    Global::registerDialog(new AskForLeaveTypeDialog());
    Global::registerDialog(new SelectClassPhotoDialog());
    Global::registerDialog(new ImageBrowseDialog());
    Global::registerDialog(new SelectCalendarDialog());
    Global::registerDialog(new SelectClassDialog());
    Global::registerDialog(new SelectPhotoToDialog());
    // Adding a dialog after this one leaves the order of those above untouched; inserting it
    // higher delays the construction of everything below it.
    Global::registerDialog(new NewVersionDialog());
}

// All screens are constructed here, before the user has opened them, so a constructor can rely on
// neither a logged-in user nor an opening's parameter. Work of that kind belongs in init():
// EditPwdStep3Activity, for example, creates its fields with empty captions and fills them once it
// knows its type.
void AppScreens::createActivities() {
    // startUp() names this type as the first screen, so the two have to be changed together.
    Global::registerActivity(new LoginActivity());
    // LoginActivity opens this screen by type as soon as the pupil list has arrived.
    Global::registerActivity(new MainActivity());
    Global::registerActivity(new WebViewActivity());
    Global::registerActivity(new SettingActivity());
    // The three steps open one another by type, and the third also looks up the first two to close
    // them.
    Global::registerActivity(new EditPwdStep1Activity());
    Global::registerActivity(new EditPwdStep2Activity());
    Global::registerActivity(new EditPwdStep3Activity());
    // Then, in this order, each as it is built:
    Global::registerActivity(new AttendanceActivity());
    Global::registerActivity(new MemoActivity());
    Global::registerActivity(new AddMemoActivity());
    Global::registerActivity(new PhoneActivity());
    Global::registerActivity(new SelectPhoneActivity());
    Global::registerActivity(new ClassNoticeActivity());
    Global::registerActivity(new AddClassNoticeActivity());
    Global::registerActivity(new CookBookActivity());
    Global::registerActivity(new CookBookDetailActivity());
    Global::registerActivity(new ArticleActivity());
    Global::registerActivity(new AddPhoneActivity());
    Global::registerActivity(new PhoneDetailActivity());
    Global::registerActivity(new AttendanceDailyActivity());
    Global::registerActivity(new AttendanceDailyOptActivity());
    Global::registerActivity(new OnlineAskForLeaveActivity());
    Global::registerActivity(new AbSenceActivity());
    // The two result screens are distinct classes, as are their two detail screens, so each of the
    // four needs its own statement.
    Global::registerActivity(new AbSenceResultActivity());
    Global::registerActivity(new AbSenceResult2Activity());
    Global::registerActivity(new AbSenceResultDetailActivity());
    Global::registerActivity(new AbSenceResult2DetailActivity());
    Global::registerActivity(new CheckAskForLeaveActivity());
    Global::registerActivity(new AskForLeaveDetailActivity());
    Global::registerActivity(new ClassPhotoActivity());
    Global::registerActivity(new ClassPhotoBrowserActivity());
    Global::registerActivity(new ClassPhotoLookActivity());
    Global::registerActivity(new AddClassPhotoActivity());
    Global::registerActivity(new MyLessonActivity());
    Global::registerActivity(new GroupActivity());
    Global::registerActivity(new NewFriendActivity());
    Global::registerActivity(new NewFriendAdd1Activity());
    Global::registerActivity(new NewFriendAdd2Activity());
    Global::registerActivity(new NewFriendAcceptActivity());
    Global::registerActivity(new GroupDetailActivity());
    Global::registerActivity(new AddGroupActivity());
    Global::registerActivity(new ChatActivity());
    Global::registerActivity(new FriendInfoActivity());
    Global::registerActivity(new SelectFriendActivity());
    // A repeated statement would not be rejected by the compiler: it would construct a second
    // instance of the same class.
    Global::registerActivity(new CardInfoActivity());
}
