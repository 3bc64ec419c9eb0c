#include "HomeFragment.h"

#include "MainMenuUI.h"
#include "shell/Styles.h"

#include "albums/ClassPhotoParam.h"
#include "dialogs/SelectClassDialog.h"
#include "shell/DataManager.h"
#include "shell/Global.h"
#include "shell/Session.h"
#include "web/WebViewParam.h"

#include "toolkit/MiImage.h"
#include "toolkit/MiText.h"

namespace {

struct Button {
    const char *picture;
    const char *caption;
};

const Button kRow1[4] = {
    {"drawable_circle_icon_05", "平台主页"},
    {"drawable_circle_icon_06", "我的课程表"},
    {"drawable_circle_icon_07", "考勤管理"},
    {"drawable_circle_icon_08", "备忘录"},
};
const Button kRow2[4] = {
    {"drawable_circle_icon_09", "班级成员"},
    {"drawable_circle_icon_10", "班级通知"},
    {"drawable_circle_icon_11", "班级相册"},
    {"drawable_circle_icon_12", "营养食谱"},
};
const Button kParentLeave = {"drawable_circle_icon_13", "在线请假"};

} // namespace

HomeFragment::HomeFragment() : BaseFragment() {
    openFunc = &ScreenLink::open;

    _classLine = addUI(1, Metrics::StripHeight, Palette::White);
    _classText = _classLine->addText(QString(), 0.055, ClassColor);
    _classText->setX(Global::calW(0.03));
    _more = Styles::iconZone(_classLine, 0.16, Metrics::StripHeight,
                             QStringLiteral("drawable_ic_header_more_black"), 0.06, 0.06);
    _more->setName(QStringLiteral("more"));
    _more->setToParentRight();
    _more->clickFunc = [this](MiEvent &) { chooseClass(); };

    for (int i = 0; i < 4; ++i) {
        _row1[i] = addChild(new MainMenuUI(QString::fromUtf8(kRow1[i].picture),
                                           QString::fromUtf8(kRow1[i].caption)));
        _row2[i] = addChild(new MainMenuUI(QString::fromUtf8(kRow2[i].picture),
                                           QString::fromUtf8(kRow2[i].caption)));
    }
    MiImage *daily =
        addHeading(QStringLiteral("日常管理"), _classLine->height() + Global::calH(0.03));
    layRow(1, daily->y() + daily->height() + Global::calH(0.025));
    MiImage *classes = addHeading(QStringLiteral("班级管理"),
                                  _row1[0]->y() + _row1[0]->height() + Global::calH(0.03));
    layRow(2, classes->y() + classes->height() + Global::calH(0.025));
}

MiImage *HomeFragment::addHeading(const QString &text, qreal y) {
    MiImage *heading = Styles::banner(this, text, 0.045);
    heading->setY(y);
    return heading;
}

void HomeFragment::layRow(int row, qreal y) {
    auto &buttons = row == 1 ? _row1 : _row2;
    for (int i = 0; i < 4; ++i) {
        MainMenuUI *button = buttons[i];
        button->setName(QStringLiteral("btn_%1_%2").arg(row).arg(i));
        button->setX(Global::calW(0.25 * i));
        button->setY(y);
        button->setButtonMode(true);
        button->clickFunc = [this](MiEvent &e) { onMenuClick(e.currentName()); };
    }
}

MainMenuUI *HomeFragment::menuButton(int row, int index) const {
    return (row == 1 ? _row1 : _row2).at(index);
}

int HomeFragment::visibleButtonCount() const {
    int count = 0;
    for (const auto *row : {&_row1, &_row2})
        for (const MainMenuUI *button : *row)
            count += button->isVisible() ? 1 : 0;
    return count;
}

void HomeFragment::init() {
    if (!Global::isTeacher()) {
        _row1[1]->change(QString::fromUtf8(kParentLeave.picture),
                         QString::fromUtf8(kParentLeave.caption));
        _row1[2]->setVisible(false);
        _row1[3]->setVisible(false);
        const auto cls = DataManager::getClassObj(Global::v_selectedClass());
        if (cls) {
            showClass(ClassRecord::fromJson(*cls).caption(), ClassColor);
            _more->setVisible(true);
        } else {
            showClass(QStringLiteral("未绑定班级"), NoClassColor);
            _more->setVisible(false);
        }
        return;
    }
    _row1[1]->change(QString::fromUtf8(kRow1[1].picture), QString::fromUtf8(kRow1[1].caption));
    _row1[2]->setVisible(true);
    _row1[3]->setVisible(true);
    const LoginUser &user = Session::current().user();
    showClass(user.school + user.className, ClassColor);
    _more->setVisible(false);
}

void HomeFragment::showClass(const QString &text, int color) {
    _classText->setText(text);
    _classText->setColor(color);
    _classText->setVerticalCenter();
}

void HomeFragment::chooseClass() {
    Global::showDialog<SelectClassDialog>([this](const QVariantList &args) {
        const int position = args.value(1).toInt();
        const QJsonArray &classes = DataManager::classData();
        if (position < 0 || position >= classes.size())
            return;
        const ClassRecord cls = ClassRecord::fromJson(classes.at(position).toObject());
        Session::current().selectClass(cls);
        showClass(cls.caption(), ClassColor);
    });
}

void HomeFragment::onMenuClick(const QString &name) {
    const QStringList parts = name.split(QLatin1Char('_'));
    if (parts.size() != 3)
        return;
    const int row = parts.at(1).toInt();
    const int index = parts.at(2).toInt();
    if (row == 1) {
        switch (index) {
        case 0:
            open(ScreenLink::to(WebViewParam{QStringLiteral("平台主页"),
                                             Global::DOMAIN() + QStringLiteral("/Wap/index")}));
            return;
        case 1:
            open(ScreenLink::plain(Global::isTeacher() ? "MyLessonActivity"
                                                       : "CheckAskForLeaveActivity"));
            return;
        case 2:
            open(ScreenLink::plain("AttendanceActivity"));
            return;
        case 3:
            open(ScreenLink::plain("MemoActivity"));
            return;
        }
        return;
    }
    // Everything about a class needs one.
    if (Global::v_selectedClass() == 0) {
        Global::showMsg(QStringLiteral("您还未绑定班级"));
        return;
    }
    switch (index) {
    case 0:
        open(ScreenLink::plain("PhoneActivity"));
        return;
    case 1:
        open(ScreenLink::plain("ClassNoticeActivity"));
        return;
    case 2:
        open(ScreenLink::to(ClassPhotoParam{QStringLiteral("班级相册")}));
        return;
    case 3:
        open(ScreenLink::plain("CookBookActivity"));
        return;
    }
}

void HomeFragment::open(const ScreenLink &target) {
    if (openFunc)
        openFunc(target);
}
