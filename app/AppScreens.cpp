#include "AppScreens.h"
#include <QDebug>
#include <QElapsedTimer>

#include "account/EditPwdStep1Activity.h"
#include "account/EditPwdStep2Activity.h"
#include "account/EditPwdStep3Activity.h"
#include "account/LoginActivity.h"
#include "account/SettingActivity.h"
#include "albums/ArticleActivity.h"
#include "chat/ChatActivity.h"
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
#include "home/MainActivity.h"
#include "web/WebViewActivity.h"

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
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new GenderSelectDialog());
        qWarning() << "GenderSelectDialog" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new SchoolYearDialog());
        qWarning() << "SchoolYearDialog" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new OtherConcatDialog());
        qWarning() << "OtherConcatDialog" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new AskForLeaveTypeDialog());
        qWarning() << "AskForLeaveTypeDialog" << t.nsecsElapsed() / 1000;
    }
    // SelectClassPhotoDialog
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new ImageBrowseDialog());
        qWarning() << "ImageBrowseDialog" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new SelectCalendarDialog());
        qWarning() << "SelectCalendarDialog" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerDialog(new SelectClassDialog());
        qWarning() << "SelectClassDialog" << t.nsecsElapsed() / 1000;
    }
    // SelectPhotoToDialog
    Global::registerDialog(new NewVersionDialog());
}

void AppScreens::createActivities() {
    {
        QElapsedTimer t;
        t.start();
        Global::registerActivity(new LoginActivity());
        qWarning() << "LoginActivity" << t.nsecsElapsed() / 1000;
    }
    {
        QElapsedTimer t;
        t.start();
        Global::registerActivity(new MainActivity());
        qWarning() << "MainActivity" << t.nsecsElapsed() / 1000;
    }
    Global::registerActivity(new WebViewActivity());
    Global::registerActivity(new SettingActivity());
    Global::registerActivity(new EditPwdStep1Activity());
    Global::registerActivity(new EditPwdStep2Activity());
    Global::registerActivity(new EditPwdStep3Activity());
    // Then, in this order, each as it is built:
    // AttendanceActivity,
    Global::registerActivity(new MemoActivity());
    Global::registerActivity(new AddMemoActivity());
    // PhoneActivity, SelectPhoneActivity, ClassNoticeActivity, AddClassNoticeActivity,
    Global::registerActivity(new CookBookActivity());
    Global::registerActivity(new CookBookDetailActivity());
    Global::registerActivity(new ArticleActivity());
    // AddPhoneActivity, PhoneDetailActivity, AttendanceDailyActivity,
    // AttendanceDailyOptActivity, OnlineAskForLeaveActivity, AbSenceActivity,
    // AbSenceResultActivity, AbSenceResult2Activity, AbSenceResultDetailActivity,
    // AbSenceResult2DetailActivity, CheckAskForLeaveActivity, AskForLeaveDetailActivity,
    // ClassPhotoActivity, ClassPhotoBrowserActivity, ClassPhotoLookActivity,
    // AddClassPhotoActivity,
    Global::registerActivity(new MyLessonActivity());
    // GroupActivity, NewFriendActivity,
    // NewFriendAdd1Activity, NewFriendAdd2Activity, NewFriendAcceptActivity,
    // GroupDetailActivity, AddGroupActivity,
    {
        QElapsedTimer t;
        t.start();
        Global::registerActivity(new ChatActivity());
        qWarning() << "ChatActivity" << t.nsecsElapsed() / 1000;
    }
    // FriendInfoActivity, SelectFriendActivity, CardInfoActivity.
}
