/*
 * All slots but the last build a Demo, which starts a server, points a client at it and logs one
 * account in. They then send actions through call(), which turns an asynchronous request into a
 * returned ApiAnswer. The account that become() last put into Session::current() is the one later
 * calls run as, so the order of logins inside a slot matters. Steps within a slot also build on
 * each other, since records added, approved or removed early change the totals compared further
 * down.
 */
#include "NetClientFixture.h"
#include "ServerFixture.h"

#include "net/api/AccountApi.h"
#include "net/api/AttendanceApi.h"
#include "net/api/ClassNewsApi.h"
#include "net/api/DailyApi.h"
#include "net/api/SocialApi.h"
#include "net/api/UploadApi.h"
#include "server/DemoPictures.h"
#include "shell/Session.h"

#include <QDateTime>
#include <QtTest>
#include <memory>
#include <optional>

// Every platform action through the typed client against the in-process server, as the demo
// accounts; the records are checked against the demo data.

namespace {

// Default for logIn() and the old password in the reset test. Once accountActions has changed an
// account's password, logIn() needs the new one passed explicitly.
const QString Password = QStringLiteral("123456");

// Turns an answer into the text shown when a check fails. An answer is ok, refused by the server
// with a msg(), or failed with a failureReason(); keeping the last two apart shows whether the
// server said no or gave no usable reply.
template <class T> QString why(const ApiAnswer<T> &a) {
    if (a.ok())
        return QStringLiteral("ok");
    return a.refused() ? QStringLiteral("refused: ") + a.msg()
                       : QStringLiteral("failed: ") + a.failureReason();
}

// Waits for the answer that handler() receives.
template <class T> class Awaited {
public:
    // The lambda captures a copy of the pointer and not this, so it can still be called after the
    // Awaited has left scope. A second answer would overwrite the first.
    std::function<void(const ApiAnswer<T> &)> handler() const {
        return [got = m_got](const ApiAnswer<T> &a) { *got = a; };
    }
    // Runs the event loop for up to 20 seconds, so client and server can make progress on this
    // thread while the test waits. A timeout comes back as an ordinary failed answer, so callers
    // need no separate check and the empty optional is not dereferenced. Once an answer is there,
    // calling it again returns at once.
    ApiAnswer<T> wait() const {
        if (!QTest::qWaitFor([this] { return m_got->has_value(); }, 20000))
            return ApiAnswer<T>::failure(QStringLiteral("no answer in time"));
        return **m_got;
    }

private:
    // Shared with the handler, which may outlive a wait that gave up.
    std::shared_ptr<std::optional<ApiAnswer<T>>> m_got =
        std::make_shared<std::optional<ApiAnswer<T>>>();
};

// Sends one action and blocks until its answer is in. The Awaited exists before send(), so even a
// handler run during send() has a place to store its result, and wait() then finds it immediately.
template <class T> ApiAnswer<T> call(ApiCall<T> action) {
    Awaited<T> answer;
    action.quiet().send(ApiGuard::unowned(), answer.handler());
    return answer.wait();
}

// Sends the MD5 of the password and leaves Session::current() as it is. The tests use it to try a
// password or to look up another account's mid without changing who the following calls run as.
ApiAnswer<LoginAnswer> logIn(const QString &account, const QString &password = Password) {
    return call(AccountApi::login(account, ServerFixture::md5(password)));
}

// Logs the account in and makes its session the one later calls carry, as the login screen
// does.
ApiAnswer<LoginAnswer> become(const QString &account) {
    const ApiAnswer<LoginAnswer> login = logIn(account);
    // Only a successful login replaces the session; after a refused one, later calls would still
    // run as the previous account. That is why the slots wrap most switches in VERIFY_OK.
    if (login.ok())
        Session::current().applyLogin(login->user, login->token);
    return login;
}

// The in-process server with its demo data, the application pointed at it, and a demo
// account logged in through the typed login.
struct Demo {
    // Declared before app because members are destroyed in reverse order: the client fixture,
    // built on this server, goes first and the server after it.
    ServerFixture server;
    std::unique_ptr<NetClientFixture> app;
    LoginUser user;

    // The order is fixed: the server has to run before the client fixture is built on it, and the
    // client has to point at it before become() sends the login. That is also why app is a pointer
    // filled in here and not a plain member.
    bool start(const QString &account) {
        if (!server.start())
            return false;
        app = std::make_unique<NetClientFixture>(server);
        const auto login = become(account);
        user = login->user;
        return login.ok();
    }
};

// Start of the day in local time, as seconds since the epoch. startOfDay() also copes with days on
// which a clock change skips 00:00. Server and test share one process and so one time zone, which
// lets dates be compared as exact numbers.
qint64 midnight(const QDate &day) {
    return day.startOfDay().toSecsSinceEpoch();
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday. On a Wednesday this adds 1 - 3 = -2 days, on
// a Monday 0, and on a Sunday -6, so Sunday still belongs to the week that began six days earlier.
QDate thisMonday() {
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

// Returns a pointer into the list, or nullptr when nothing matches, so callers check it with
// QVERIFY before use. It stays valid only while the list lives unchanged; pass the list of a named
// answer, not of a temporary one.
template <class T, class Pred> const T *find(const QList<T> &list, Pred pred) {
    const auto it = std::find_if(list.begin(), list.end(), pred);
    return it == list.end() ? nullptr : &*it;
}

} // namespace

// Each evaluates its answer (and so sends its action) once.
#define VERIFY_OK(answer)                                                                          \
    do {                                                                                           \
        const auto &success_ = (answer);                                                           \
        QVERIFY2(success_.ok(), qPrintable(why(success_)));                                        \
    } while (false)
// Checks refused() first, so a transport failure is reported with its reason and not as a puzzling
// message mismatch. QVERIFY2 and QCOMPARE return from the enclosing function on failure, so both
// macros belong directly in a void test function. The text must be a string literal, because it is
// handed to QStringLiteral.
#define VERIFY_REFUSED(answer, text)                                                               \
    do {                                                                                           \
        const auto &refusal_ = (answer);                                                           \
        QVERIFY2(refusal_.refused(), qPrintable(why(refusal_)));                                   \
        QCOMPARE(refusal_.msg(), QStringLiteral(text));                                            \
    } while (false)

// Qt Test runs each private slot as a test of its own. Every slot creates its own server and
// compares against the initial demo counts, so a slot must not rely on records another one added.
class TestApi : public QObject {
    Q_OBJECT

private slots:
    // The session moves from teacher1 to parent1, back to teacher1 and then to teacher2. The
    // teacher reference keeps describing teacher1 throughout, because demo.user is set only in
    // start().
    void accountActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("teacher1")));
        const LoginUser &teacher = demo.user;
        VERIFY_REFUSED(logIn(QStringLiteral("teacher1"), QStringLiteral("wrong")),
                       "账号或密码错误");
        QCOMPARE(teacher.realname, QStringLiteral("李静"));
        QVERIFY(teacher.isTeacher());
        QCOMPARE(teacher.className, QStringLiteral("大一班"));

        const auto pupils = call(AccountApi::getSduteList(teacher.sid, teacher.cid));
        VERIFY_OK(pupils);
        QCOMPARE(pupils->items.size(), 12);
        // The raw JSON is kept beside the parsed records and must have one entry for each of them.
        QCOMPARE(pupils->json.size(), 12);
        const Pupil &first = pupils->items.first();
        QCOMPARE(first.realname, QStringLiteral("张子涵"));
        QCOMPARE(first.className, QStringLiteral("大一班"));
        QCOMPARE(first.school, QStringLiteral("晨星幼儿园"));
        QCOMPARE(first.sex, 2);
        QCOMPARE(first.birth, QStringLiteral("2019-03-12"));
        QCOMPARE(first.mobile1, QStringLiteral("13800000001"));
        QCOMPARE(first.cards.size(), 1);

        // A parent's children, in both classes: the parent's own to read, nobody else's.
        VERIFY_REFUSED(call(AccountApi::getSduteList(1, 1, QStringLiteral("13800000001"))),
                       "不能查看或修改其他用户的信息");
        // The call just refused to the teacher is repeated with the same arguments as the parent;
        // only the session differs, so the session decides who may read the list.
        VERIFY_OK(become(QStringLiteral("parent1")));
        const auto children = call(AccountApi::getSduteList(1, 1, QStringLiteral("13800000001")));
        VERIFY_OK(children);
        QCOMPARE(children->items.size(), 2);
        QCOMPARE(children->items[1].realname, QStringLiteral("张子轩"));
        // Class 1 was asked for, yet this child is in class 2: when a mobile number is given, the
        // class does not narrow the result.
        QCOMPARE(children->items[1].cid, 2);
        QCOMPARE(children->items[1].cards.size(), 2);
        // Back to the teacher, whose mobile, sid and cid the following calls use.
        VERIFY_OK(become(QStringLiteral("teacher1")));

        // The unread poll's page: two records, the total of all.
        const auto cards = call(AccountApi::getTabackList(teacher.mobile, 1, 2));
        VERIFY_OK(cards);
        QVERIFY(cards->total > 0);
        // The page holds at most the two records asked for, while total counts them all: a total
        // of 1 gives one item, a total of 40 gives two.
        QCOMPARE(cards->items.size(), qMin(2, cards->total));
        QVERIFY(!cards->items.first().realname.isEmpty());
        QVERIFY(cards->items.first().dateline > 0);

        const auto found = call(AccountApi::getMemberCon(QStringLiteral("13800000002")));
        VERIFY_OK(found);
        QCOMPARE(found->realname, QStringLiteral("陈静"));
        QCOMPARE(found->mobile, QStringLiteral("13800000002"));
        // The member id is cross-checked against the one that account's own login reports. logIn()
        // leaves the teacher's session in place.
        QCOMPARE(found->mid, logIn(QStringLiteral("parent2"))->user.mid);
        VERIFY_REFUSED(call(AccountApi::getMemberCon(QStringLiteral("19900000000"))),
                       "没有找到手机号为19900000000的用户");

        PupilForm form;
        form.nid = QStringLiteral("2024999");
        form.realname = QStringLiteral("新同学");
        form.sex = 1;
        form.birth = midnight(QDate(2019, 6, 1));
        form.regyear = 2022;
        // The pupil has to go into the teacher's class, or the list fetched below would not grow.
        form.cid = teacher.cid;
        form.mobile1 = QStringLiteral("13700000999");
        form.parent3 = QStringLiteral("其他联系方式");
        form.userline = teacher.realname;
        VERIFY_OK(call(AccountApi::addSduteCon(form)));
        // Sending the identical form again is refused because of its nid. The count of 13 below,
        // 12 plus one, confirms that the second attempt added nothing.
        VERIFY_REFUSED(call(AccountApi::addSduteCon(form)), "学号2024999已存在");
        const auto more = call(AccountApi::getSduteList(teacher.sid, teacher.cid));
        VERIFY_OK(more);
        QCOMPARE(more->items.size(), 13);
        QCOMPARE(more->items.last().realname, QStringLiteral("新同学"));
        // The birth date went out as seconds at local midnight and comes back as text. A different
        // time zone on either side could shift it to a neighbouring day.
        QCOMPARE(more->items.last().birth, QStringLiteral("2019-06-01"));
        QCOMPARE(more->items.last().sex, 1);

        const LoginUser other = become(QStringLiteral("teacher2"))->user;
        const QString changed = QStringLiteral("654321");
        // The new password's hash is passed as the old one, so the old password does not match and
        // the change is refused. The next call differs only in giving the right one.
        VERIFY_REFUSED(call(AccountApi::resetPass(other.mid, ServerFixture::md5(changed),
                                                  ServerFixture::md5(changed))),
                       "原密码错误");
        VERIFY_OK(call(AccountApi::resetPass(other.mid, ServerFixture::md5(Password),
                                             ServerFixture::md5(changed))));
        // Both halves of the change count: the old password must stop working and the new one must
        // start to.
        QVERIFY(logIn(QStringLiteral("teacher2")).refused());
        VERIFY_OK(logIn(QStringLiteral("teacher2"), changed));

        // Forgotten: the code the SMS service sent to the number sets a new one.
        const QString code = demo.server.requestSmsCode(other.mobile);
        const QString forgotten = ServerFixture::md5(QStringLiteral("忘记了"));
        // The code with one blank appended has to be refused, so the comparison is exact and does
        // not trim. The wrong try does not use the code up either, since the next call succeeds
        // with it.
        VERIFY_REFUSED(call(AccountApi::resetPassBySms(other.mobile, code + " ", forgotten)),
                       "验证码错误");
        const auto reset = call(AccountApi::resetPassBySms(other.mobile, code, forgotten));
        VERIFY_OK(reset);
        QCOMPARE(reset->accounts, QStringList{QStringLiteral("teacher2")});
        VERIFY_OK(logIn(QStringLiteral("teacher2"), QStringLiteral("忘记了")));
    }

    // Reads the demo absences first, then approves the one pending request, then adds another as a
    // parent. The totals depend on that order: four leave requests before the addition, five after
    // it.
    void attendanceActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("teacher1")));
        const LoginUser &teacher = demo.user;

        // The demo absences of the class this month: 安若曦 once, 邓佳怡 twice, 白浩然 once.
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        // Month and day are sent without leading zeros, for example 2024-2-1.
        const QString from = first.toString(QStringLiteral("yyyy-M-d"));
        // The first of the next month minus one day gives the last day of this month whatever its
        // length: 1 February 2024 becomes 1 March, then 29 February.
        const QString to = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-M-d"));
        const auto perDay = call(
            AttendanceApi::getDaistat(teacher.sid, teacher.cid, AttendanceApi::PerDay, from, to));
        VERIFY_OK(perDay);
        int absences = 0;
        // Each entry is one day, with rows as its number of absences and info holding one element
        // per absence. The sum is compared, not the number of days, so it does not matter whether
        // absences share a day.
        for (const AbsenceStat &day : perDay->items) {
            absences += day.rows;
            QCOMPARE(day.info.size(), day.rows);
        }
        QCOMPARE(absences, 4);
        const auto perChild = call(
            AttendanceApi::getDaistat(teacher.sid, teacher.cid, AttendanceApi::PerChild, from, to));
        VERIFY_OK(perChild);
        // Children without an absence are listed too: all 12 pupils appear, although only three of
        // them were absent.
        QCOMPARE(perChild->items.size(), 12);
        // The key ends in a hyphen and the child's name, so only that suffix is matched and the
        // part before it stays open.
        const AbsenceStat *deng = find(perChild->items, [](const AbsenceStat &s) {
            return s.key.endsWith(QStringLiteral("-邓佳怡"));
        });
        QVERIFY(deng);
        QCOMPARE(deng->rows, 2);
        VERIFY_REFUSED(
            call(AttendanceApi::getDaistat(teacher.sid, teacher.cid, AttendanceApi::PerDay,
                                           QStringLiteral("x"), to)),
            "日期格式不正确");

        const auto leaves = call(AttendanceApi::getDailyList(teacher.sid, teacher.cid, 1, 10));
        VERIFY_OK(leaves);
        QCOMPARE(leaves->total, 4);
        QCOMPARE(leaves->items.size(), 4);
        // With three records to a page, four requests leave one for page 2. The total stays 4
        // because it counts all records, not those on the page.
        const auto secondPage = call(AttendanceApi::getDailyList(teacher.sid, teacher.cid, 2, 3));
        VERIFY_OK(secondPage);
        QCOMPARE(secondPage->total, 4);
        QCOMPARE(secondPage->items.size(), 1);
        // Points into leaves, which is a snapshot: pending->state stays Pending after the approval
        // below, so the new state is read from the server with getDailyCon().
        const LeaveRequest *pending = find(
            leaves->items, [](const LeaveRequest &r) { return r.state == AttendanceApi::Pending; });
        QVERIFY(pending);
        QCOMPARE(pending->realname, QStringLiteral("刘思雨"));
        QCOMPARE(pending->daisort, 2);
        QCOMPARE(pending->mark, QStringLiteral("感冒咳嗽，需要去医院复查"));
        QCOMPARE(pending->userline, QStringLiteral("刘洋"));
        QCOMPARE(pending->stime, pending->etime);
        QVERIFY(pending->dateline > 0);

        const auto detail = call(AttendanceApi::getDailyCon(pending->id));
        VERIFY_OK(detail);
        // The cast turns the enum value into an int, giving QCOMPARE the same type on both sides.
        QCOMPARE(detail->state, int(AttendanceApi::Pending));
        QCOMPARE(detail->mark, pending->mark);
        VERIFY_OK(call(AttendanceApi::setDailyCon(pending->id, AttendanceApi::Approved)));
        QCOMPARE(call(AttendanceApi::getDailyCon(pending->id))->state,
                 int(AttendanceApi::Approved));
        // A decision is final. Even a different verdict is refused once the request has been
        // approved.
        VERIFY_REFUSED(call(AttendanceApi::setDailyCon(pending->id, AttendanceApi::Refused)),
                       "该请假申请已经审批过了");
        VERIFY_REFUSED(call(AttendanceApi::getDailyCon(99999)), "请假申请不存在");

        // A parent asks for leave for the own child.
        const auto parentLogin = become(QStringLiteral("parent3"));
        VERIFY_OK(parentLogin);
        const LoginUser parent = parentLogin->user;
        // The parent's mobile number selects the child, whose id the new request needs.
        const auto own = call(AccountApi::getSduteList(parent.sid, parent.cid, parent.mobile));
        VERIFY_OK(own);
        QCOMPARE(own->items.size(), 1);
        const int child = own->items.first().id;
        const qint64 start = midnight(today.addDays(1));
        const qint64 end = midnight(today.addDays(2));
        // Start and end are swapped on purpose. The refused request must not be stored, which the
        // total of 5 further down confirms.
        VERIFY_REFUSED(call(AttendanceApi::addDailyCon(child, 0, end, start, parent.realname,
                                                       QStringLiteral("外出"))),
                       "结束日期不能早于开始日期");
        VERIFY_OK(call(AttendanceApi::addDailyCon(child, 0, start, end, parent.realname,
                                                  QStringLiteral("外出"))));
        // The teacher reads the list again to see what the parent submitted.
        VERIFY_OK(become(QStringLiteral("teacher1")));
        const auto after = call(AttendanceApi::getDailyList(teacher.sid, teacher.cid, 1, 10));
        VERIFY_OK(after);
        QCOMPARE(after->total, 5);
        const LeaveRequest *added = find(
            after->items, [](const LeaveRequest &r) { return r.mark == QStringLiteral("外出"); });
        QVERIFY(added);
        QCOMPARE(added->realname, QStringLiteral("刘思雨"));
        QCOMPARE(added->daisort, 0);
        // A new request starts out as Pending, and the dates below must come back to the second as
        // they were sent.
        QCOMPARE(added->state, int(AttendanceApi::Pending));
        QCOMPARE(added->stime, start);
        QCOMPARE(added->etime, end);
        QCOMPARE(added->userline, QStringLiteral("刘洋"));
    }

    // Covers notices, article pages, picture upload and albums. One uploaded picture serves both
    // the new notice and the new album, so the upload has to succeed before either is created.
    void classNewsActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("teacher1")));
        const LoginUser &teacher = demo.user;
        // Addresses in the answers must start with this, which shows that they lead to the
        // in-process server and not to some other host.
        const QString base = demo.server.baseUrl();

        const auto notices = call(ClassNewsApi::getNoticeList(teacher.cid, 1, 10));
        VERIFY_OK(notices);
        QCOMPARE(notices->total, 3);
        QCOMPARE(notices->items.size(), 3);
        QCOMPARE(notices->items.first().title, QStringLiteral("家长会通知"));
        QVERIFY(notices->items.first().content.startsWith(QStringLiteral("各位家长")));
        QVERIFY(notices->items.first().dateline > notices->items.last().dateline);

        const auto page = call(ClassNewsApi::getNoticeCon(notices->items.first().id));
        VERIFY_OK(page);
        QVERIFY2(page->url.startsWith(base), qPrintable(page->url));
        // Fetches the page straight from the server, outside the typed client, to show that the
        // returned address really serves something.
        QCOMPARE(demo.server.send("GET", QUrl(page->url)).status, 200);
        VERIFY_REFUSED(call(ClassNewsApi::getNoticeCon(99999)), "通知不存在或已被删除");

        const auto feed = call(DailyApi::getPushList(teacher.sid, teacher.cid));
        VERIFY_OK(feed);
        const PushItem *article =
            find(feed->items, [](const PushItem &p) { return p.type == QStringLiteral("artic"); });
        QVERIFY(article);
        const auto articlePage = call(ClassNewsApi::getArticCon(article->id));
        VERIFY_OK(articlePage);
        QVERIFY2(articlePage->url.startsWith(base), qPrintable(articlePage->url));
        QVERIFY(articlePage->url != page->url);

        // A picture goes up first; its address goes into the notice and the album.
        Awaited<QString> uploaded;
        // Takes its handler as an argument, so it does not fit call(), and the Awaited is used
        // directly.
        UploadApi::uploadImage(ApiGuard::unowned(), DemoPictures::png(1, 64, 48),
                               uploaded.handler());
        const auto picture = uploaded.wait();
        VERIFY_OK(picture);
        QVERIFY(picture->startsWith(base));

        VERIFY_OK(call(ClassNewsApi::addNoticeCon(teacher.cid, QStringLiteral("新通知"),
                                                  QStringLiteral("明天放假"), {*picture},
                                                  teacher.realname)));
        // An empty title is refused. The total of 4 below, three plus the one valid notice, shows
        // that nothing was stored for it.
        QVERIFY(call(ClassNewsApi::addNoticeCon(teacher.cid, QString(), QStringLiteral("x"), {},
                                                teacher.realname))
                    .refused());
        const auto moreNotices = call(ClassNewsApi::getNoticeList(teacher.cid, 1, 10));
        VERIFY_OK(moreNotices);
        QCOMPARE(moreNotices->total, 4);
        QCOMPARE(moreNotices->items.first().title, QStringLiteral("新通知"));
        QCOMPARE(moreNotices->items.first().content, QStringLiteral("明天放假"));

        const auto albums = call(ClassNewsApi::getAlbumList(teacher.cid, 1, 10));
        VERIFY_OK(albums);
        QCOMPARE(albums->total, 2);
        QCOMPARE(albums->items.size(), 2);
        // Refers into albums, so that answer has to stay alive while crafts is used.
        const Album &crafts = albums->items.first();
        QCOMPARE(crafts.title, QStringLiteral("手工课作品"));
        QCOMPARE(crafts.intro, QStringLiteral("用彩纸和树叶做出的小动物。"));
        QVERIFY(crafts.cover.startsWith(base));
        QVERIFY(crafts.dateline > albums->items.last().dateline);

        const auto content = call(ClassNewsApi::getAlbumCon(crafts.id, teacher.cid));
        VERIFY_OK(content);
        QCOMPARE(content->images.size(), 3);
        // The album's cover is the first of its pictures.
        QCOMPARE(content->images.first(), crafts.cover);
        // The album exists, but asking for it under class 2 is answered as if it did not. Further
        // down, class 0 is accepted for the new album, so 0 does not restrict the lookup in that
        // way.
        VERIFY_REFUSED(call(ClassNewsApi::getAlbumCon(crafts.id, 2)), "相册不存在或已被删除");

        VERIFY_OK(call(ClassNewsApi::addAlbumCon(teacher.cid, QStringLiteral("新相册"),
                                                 QStringLiteral("第一张"), {*picture},
                                                 teacher.realname)));
        const auto moreAlbums = call(ClassNewsApi::getAlbumList(teacher.cid, 1, 10));
        VERIFY_OK(moreAlbums);
        QCOMPARE(moreAlbums->total, 3);
        QCOMPARE(moreAlbums->items.first().title, QStringLiteral("新相册"));
        const auto created = call(ClassNewsApi::getAlbumCon(moreAlbums->items.first().id, 0));
        VERIFY_OK(created);
        QCOMPARE(created->images, QStringList{*picture});
    }

    // Uses dates relative to the current week, so the expected days are computed from thisMonday()
    // and not written out.
    void dailyActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("teacher1")));
        const LoginUser &teacher = demo.user;

        // Three articles for the school and the three notices of the class, newest first.
        const auto feed = call(DailyApi::getPushList(teacher.sid, teacher.cid));
        VERIFY_OK(feed);
        QCOMPARE(feed->items.size(), 6);
        QCOMPARE(feed->items.first().type, QStringLiteral("artic"));
        QCOMPARE(feed->items.first().title, QStringLiteral("如何培养孩子良好的睡眠习惯"));
        const PushItem *notice =
            find(feed->items, [](const PushItem &p) { return p.type == QStringLiteral("notice"); });
        QVERIFY(notice);
        QVERIFY(notice->pid > 0);

        // Monday of the first class: slots 1 and 3 link lessons, the others are texts.
        const auto monday = call(DailyApi::getMysub(teacher.mid, midnight(thisMonday())));
        VERIFY_OK(monday);
        QCOMPARE(monday->less.size(), 33);
        QCOMPARE(monday->time.size(), 6);
        QCOMPARE(monday->time.first(), QStringLiteral("08:30-09:00"));
        QCOMPARE(monday->less[0].kind, LessonEntry::Text);
        QCOMPARE(monday->less[0].title, QStringLiteral("快乐的一周"));
        QCOMPARE(monday->less[0].desc, QStringLiteral("本日围绕主题开展活动"));
        QCOMPARE(monday->less[1].kind, LessonEntry::Lesson);
        QVERIFY(monday->less[1].id > 0);
        QVERIFY(!monday->less[1].title.isEmpty());
        QCOMPARE(monday->less[2].kind, LessonEntry::Text);
        QCOMPARE(monday->less[2].title, QStringLiteral("户外游戏"));
        // A slot without content keeps its place with kind None, so indexes stay fixed. The last
        // two of the 33 entries, 31 and 32, hold the day's notes and not lessons.
        QCOMPARE(monday->less[7].kind, LessonEntry::None);
        QCOMPARE(monday->less[31].title, QStringLiteral("本日教学目标"));
        QCOMPARE(monday->less[32].title, QStringLiteral("环境创设要点"));
        // Monday plus five days is Saturday, a day without lessons: the answer is still ok, but it
        // has no times and no filled entry.
        const auto saturday =
            call(DailyApi::getMysub(teacher.mid, midnight(thisMonday().addDays(5))));
        VERIFY_OK(saturday);
        QVERIFY(saturday->time.isEmpty());
        QVERIFY(std::all_of(saturday->less.begin(), saturday->less.end(),
                            [](const LessonEntry &e) { return e.kind == LessonEntry::None; }));

        const auto cookbooks = call(DailyApi::getRecipeList(teacher.sid, 1, 10));
        VERIFY_OK(cookbooks);
        QCOMPARE(cookbooks->total, 2);
        QCOMPARE(cookbooks->items.size(), 2);
        const Cookbook &week = cookbooks->items.first();
        QCOMPARE(week.stime, midnight(thisMonday()));
        QVERIFY(week.title.endsWith(QStringLiteral("食谱")));
        QVERIFY(week.dateline > 0);

        // The cookbook's own start time goes back along with its id, and the server checks both:
        // the same id with a time one second later is refused below.
        const auto meals = call(DailyApi::getRecipeCon(week.id, week.stime));
        VERIFY_OK(meals);
        // Five days, Monday to Friday, so the last key is Monday plus four.
        QCOMPARE(meals->days.size(), 5);
        QCOMPARE(meals->days.first().key, thisMonday().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(meals->days.first().meals.size(), 5);
        QCOMPARE(meals->days.first().meals.first(), QStringLiteral("小米粥、鸡蛋"));
        QCOMPARE(meals->days.last().key,
                 thisMonday().addDays(4).toString(QStringLiteral("yyyy-MM-dd")));
        VERIFY_REFUSED(call(DailyApi::getRecipeCon(week.id, week.stime + 1)), "食谱不存在");
    }

    // Everything runs as parent1; the other parent's login only supplies a member id. The free
    // groups go from one to two and back to one as the test group is created and left.
    void groupActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("parent1")));
        const int me = demo.user.mid;

        // The class groups of both children's classes and the one free group.
        const auto groups = call(SocialApi::getClubList1(me));
        VERIFY_OK(groups);
        QCOMPARE(groups->classGroups.size(), 2);
        QCOMPARE(groups->classGroups.first().title, QStringLiteral("大一班家园群"));
        QCOMPARE(groups->classGroups.first().type, QStringLiteral("class"));
        QCOMPARE(groups->freeGroups.size(), 1);
        const GroupChat weekend = groups->freeGroups.first();
        QCOMPARE(weekend.title, QStringLiteral("周末亲子活动群"));
        QCOMPARE(weekend.type, QStringLiteral("free"));

        const auto classMembers =
            call(SocialApi::getClubCon1(groups->classGroups.first().id, QStringLiteral("class")));
        VERIFY_OK(classMembers);
        QCOMPARE(classMembers->items.size(), 4); // the teacher and three parents with accounts
        QCOMPARE(classMembers->items.first().mid, 1);
        QCOMPARE(classMembers->items.first().username, QStringLiteral("李静"));
        const auto freeMembers = call(SocialApi::getClubCon1(weekend.id, weekend.type));
        VERIFY_OK(freeMembers);
        QCOMPARE(freeMembers->items.size(), 3);
        QCOMPARE(freeMembers->items.first().mid, me);
        QCOMPARE(freeMembers->items.first().username, QStringLiteral("parent1"));

        // A group needs a name. The count of two free groups below includes only the named one.
        QVERIFY(call(SocialApi::addClubCon(me, QString())).refused());
        VERIFY_OK(call(SocialApi::addClubCon(me, QStringLiteral("测试群"))));
        const auto withNew = call(SocialApi::getClubList1(me));
        VERIFY_OK(withNew);
        QCOMPARE(withNew->freeGroups.size(), 2);
        const GroupChat *created = find(withNew->freeGroups, [](const GroupChat &g) {
            return g.title == QStringLiteral("测试群");
        });
        QVERIFY(created);
        // Copied out because the id is needed for adding members, reading them and leaving the
        // group.
        const int groupId = created->id;

        // A friend by member id and a class contact by the numbers (黄丽's first, two empty).
        const int liu = logIn(QStringLiteral("parent3"))->user.mid;
        VERIFY_OK(call(SocialApi::setClubCon(
            me, {liu}, groupId,
            {QStringLiteral("13800000004"), QStringLiteral(""), QStringLiteral("")})));
        const auto members = call(SocialApi::getClubCon1(groupId, QStringLiteral("free")));
        VERIFY_OK(members);
        QStringList names;
        for (const GroupMember &m : members->items)
            names << m.realname;
        // Order matters here: the creator comes first, then the friend added by member id, then
        // the contact found by number. The two empty numbers add nobody.
        QCOMPARE(names, QStringList({"张伟", "刘洋", "黄丽"}));

        // Class groups cannot be left by a member, whereas the free group in the next call can.
        VERIFY_REFUSED(call(SocialApi::exitClubCon(me, groups->classGroups.first().id)),
                       "班级群不能退出");
        VERIFY_OK(call(SocialApi::exitClubCon(me, groupId)));
        const auto afterExit = call(SocialApi::getClubList1(me));
        VERIFY_OK(afterExit);
        QCOMPARE(afterExit->freeGroups.size(), 1);
    }

    // Follows one request from waiting to accepted, to friendship and to its removal, then sends a
    // new one. In a request, mid is the sender and fid the receiver; state is 0 while it waits and
    // 1 once accepted.
    void friendActions() {
        Demo demo;
        QVERIFY(demo.start(QStringLiteral("parent1")));
        const int me = demo.user.mid;

        const auto requests = call(SocialApi::getIsfdCon(me));
        VERIFY_OK(requests);
        QCOMPARE(requests->sent.size(), 0);
        QCOMPARE(requests->received.size(), 4);
        const FriendRequest *accepted = find(requests->received, [](const FriendRequest &r) {
            return r.mReal == QStringLiteral("陈静");
        });
        QVERIFY(accepted);
        QCOMPARE(accepted->state, 1);
        const FriendRequest *waiting = find(requests->received, [](const FriendRequest &r) {
            return r.mReal == QStringLiteral("刘洋");
        });
        QVERIFY(waiting);
        // Copied, so the ids stay at hand for all the calls that follow.
        const FriendRequest request = *waiting;
        QCOMPARE(request.state, 0);
        QCOMPARE(request.fid, me);
        QCOMPARE(request.message, QStringLiteral("我是刘思雨的爸爸，加个好友吧"));

        // Accepting, then making friends with the same pair.
        VERIFY_OK(call(SocialApi::setIsfdCon(request.mid, request.fid, SocialApi::Accept)));
        // Accepting has used up the waiting request, so there is nothing left to refuse.
        VERIFY_REFUSED(call(SocialApi::setIsfdCon(request.mid, request.fid, SocialApi::Refuse)),
                       "没有等待验证的好友申请");
        // Still succeeds after the acceptance. A single delete then ends the friendship, since the
        // second is refused, so the two steps leave one friendship and not two. The delete names
        // the pair the other way round, so either side can end it.
        VERIFY_OK(call(SocialApi::addFirendsCon(request.mid, request.fid)));
        const auto contacts = call(SocialApi::getFirendsList1(me));
        VERIFY_OK(contacts);
        // The friends are raw JSON values, not typed records. An entry without the key yields an
        // empty string and simply does not match.
        const auto isLiu = [](const QJsonValue &f) {
            return f.toObject().value(QStringLiteral("realname")).toString() ==
                   QStringLiteral("刘洋");
        };
        QVERIFY(std::any_of(contacts->friends.begin(), contacts->friends.end(), isLiu));
        QVERIFY(!contacts->classContacts.isEmpty());

        VERIFY_OK(call(SocialApi::delFirendsCon(me, request.mid)));
        VERIFY_REFUSED(call(SocialApi::delFirendsCon(me, request.mid)), "对方不是您的好友");
        const auto fewer = call(SocialApi::getFirendsList1(me));
        VERIFY_OK(fewer);
        QVERIFY(std::none_of(fewer->friends.begin(), fewer->friends.end(), isLiu));

        const int zhou = logIn(QStringLiteral("parent5"))->user.mid;
        VERIFY_REFUSED(call(SocialApi::addIsfdCon(me, me, QStringLiteral("你好"))),
                       "不能添加自己为好友");
        VERIFY_OK(call(SocialApi::addIsfdCon(me, zhou, QStringLiteral("你好"))));
        const auto sent = call(SocialApi::getIsfdCon(me));
        VERIFY_OK(sent);
        // Only the request to the other account is listed; the refused one to oneself left no
        // trace.
        QCOMPARE(sent->sent.size(), 1);
        QCOMPARE(sent->sent.first().fid, zhou);
        QCOMPARE(sent->sent.first().fReal, QStringLiteral("周敏"));
        QCOMPARE(sent->sent.first().state, 0);
        QCOMPARE(sent->sent.first().message, QStringLiteral("你好"));
    }

    // Sets the fixtures up by hand because Demo would log in first. The client is built while the
    // server runs, then the server stops, so the login goes to an address that no longer answers.
    void stoppedServerIsATransportFailure() {
        ServerFixture server;
        QVERIFY(server.start());
        NetClientFixture app(server);
        server.stop();
        const auto answer = logIn(QStringLiteral("teacher1"));
        QVERIFY2(answer.failed(), qPrintable(why(answer)));
        // With no reply there is no server message, so msg() is empty and the cause is in
        // failureReason(), the same split that why() relies on.
        QCOMPARE(answer.msg(), QString());
        QVERIFY(!answer.failureReason().isEmpty());
    }
};

// Provides a QCoreApplication without any GUI, which is enough for the event loop that wait()
// needs. The moc output is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestApi)
#include "tst_api.moc"
