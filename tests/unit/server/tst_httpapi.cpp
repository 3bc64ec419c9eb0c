/*
 * Drives the local platform server through its HTTP API, compares the status, msg and data of the
 * JSON answers and, in places, looks into the server's database as well. A request starts as a
 * form string: fields() fills in its placeholders and splits it into pairs, call() posts them with
 * an account's session or with that of the last actAs, and J lets nested parts of the answer be
 * read with brackets. Tests with a _data function run once per row; the others are sequences in
 * which later calls depend on ids and state left by earlier ones. The state they share sits behind
 * m_fixture, which init() makes ready before a test uses it. Expected messages are compared in
 * full, so a refusal for another reason fails the test too.
 */
#include "ServerPerTest.h"
#include "server/AccessRules.h"
#include "server/Database.h"
#include "server/LoginThrottle.h"
#include "server/RequestClock.h"
#include "server/SessionStore.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrlQuery>

// A JSON value that reads like the client reads answers: answer["data"]["id"].
struct J {
    // A missing key or an index out of range gives an undefined value, and its conversions give 0,
    // an empty text, an empty array or an empty object. A chain such as answer["data"]["id"]
    // therefore never fails half-way, but a 0 at its end can also mean that a level was absent.
    QJsonValue v;
    J(const QJsonValue &value = {}) : v(value) {}
    J(const QJsonObject &object) : v(object) {}
    // Range-for over an array yields QJsonValueRef, over a const array QJsonValueConstRef. Going
    // from either to J by way of QJsonValue would take two user-defined conversions, which C++
    // does not chain, so loops like "for (const J p : ...)" need these two constructors.
    J(QJsonValueRef ref) : v(ref) {}
    J(QJsonValueConstRef ref) : v(ref) {}
    J operator[](const char *key) const { return J(v.toObject().value(QLatin1String(key))); }
    // A literal 0 picks this overload as an exact match, not the const char * one as a null
    // pointer.
    J operator[](int i) const { return J(v.toArray().at(i)); }
    // Lets a J be assigned to a QJsonObject, as pupilRegistration() does with the pupil it finds.
    // Anything but an object becomes an empty one.
    operator QJsonObject() const { return v.toObject(); }
    // Converts numbers only: a status sent as the text "1" would read as 0 and fail the
    // comparisons with 1.
    int toInt() const { return v.toInt(); }
    QString toString() const { return v.toString(); }
    // Returns the array by value, so a range-for over call(...)["data"].toArray() still has its
    // elements after the temporary J is gone.
    QJsonArray toArray() const { return v.toArray(); }
    bool isArray() const { return v.isArray(); }
};

// The signed HTTP API of the local platform server, driven the way the application drives it,
// and the way an attacker would: with another member's session, without one, with old
// signatures and with guessed passwords.
class tst_HttpApi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void everyActionServesItsCallersOnly_data();
    void everyActionServesItsCallersOnly();
    void signatureIsChecked_data();
    void signatureIsChecked();
    void badInputIsRefused_data();
    void badInputIsRefused();
    void textFieldsHaveCaps_data();
    void textFieldsHaveCaps();

    void loginOpensASessionStoredHashed();
    void logoutAndPasswordChangeEndSessions();
    void sessionsEndAfterThirtyDaysUnused();
    void theCallerComesFromTheSessionNeverFromMid();
    void wrongPasswordsMakeTheAccountWait();
    void authorIsTheCaller();

    void leaveRequestLifecycle();
    void friendRequestLifecycle();
    void freeGroupLifecycle();
    void passwordChange();
    void passwordResetBySms();
    void pupilRegistration();
    void pupilListKeepsEveryTextAndTheFormOfItsAnswer();
    void callersClassesFollowTheirChildren();
    void postedNoticeIsListedPushedAndShown();
    void parentSeesChildrenOfBothClasses();

private:
    // Turns "a=1&b=2" into name and value pairs after filling in {monday}, {first}, {last} and
    // {md5:123456}. The placeholders {text} and {sms} are not known here; the tests that use them
    // replace them before the form is posted.
    static ServerFixture::Fields fields(const QString &form);
    // As the account ("" without a session).
    J call(const QString &account, const QString &action, const QString &form) {
        // A post without an s_token field goes out as the account of the last actAs. The empty
        // field is written out so that the request carries no session instead.
        if (account.isEmpty())
            return J(
                m_fixture->post(action, fields(form) << qMakePair(QString("s_token"), QString())));
        return J(m_fixture->postAs(account, action, fields(form)));
    }
    // As the account set by m_fixture->actAs.
    J call(const QString &action, const QString &form) {
        return J(m_fixture->post(action, fields(form)));
    }

    // The server may be reached through -> only once ensure() has succeeded. init() checks that,
    // and Qt Test does not run a test function whose init() failed.
    ServerPerTest m_fixture;
};

// Demo ids: teacher1 1 (class 1), teacher2 2 (class 2), parent1 3 (children in both),
// parent2 4, parent3 5 (class 1), parent4 6, parent5 7 (class 2); class groups 1 and 2, free
// group 3 (parent1, parent2, teacher1); leave 4 is 刘思雨's (parent3), pending.
ServerFixture::Fields tst_HttpApi::fields(const QString &form) {
    const QDate today = QDate::currentDate();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Wednesday 1 - 3 goes back two days,
    // on a Sunday 1 - 7 goes back six, so the result lies in the current week and is never after
    // today.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    QString text = form;
    // Seconds at the start of that day in local time, the form in which the leave actions take
    // their dates.
    text.replace(QStringLiteral("{monday}"),
                 QString::number(monday.startOfDay().toSecsSinceEpoch()));
    // The 1 in the format is no format letter and is copied as it stands, so any day in March 2025
    // gives 2025-3-1. The statistics take dates like this, without leading zeros.
    text.replace(QStringLiteral("{first}"), today.toString(QStringLiteral("yyyy-M-1")));
    text.replace(QStringLiteral("{last}"), QDate(today.year(), today.month(), today.daysInMonth())
                                               .toString(QStringLiteral("yyyy-M-d")));
    // Passwords travel as the MD5 digest of the text, so the forms never hold the plain one.
    text.replace(QStringLiteral("{md5:123456}"), ServerFixture::md5(QStringLiteral("123456")));
    ServerFixture::Fields out;
    // Splitting comes after the replacements and undoes no percent escapes. A value cannot hold a
    // bare &, and an address written as http%3A%2F%2F stays escaped in its pair.
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Only the first = divides name from value: "id=1 OR 1=1" becomes id and "1 OR 1=1".
        // Without any =, eq is -1 and both halves are the whole text.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        out.append({pair.left(eq), pair.mid(eq + 1)});
    }
    return out;
}

// Each test starts on fresh demo data; the rows of one table share theirs, which they do not
// disturb for one another.
void tst_HttpApi::init() {
    // Qt Test calls init() before every row of a table as well, so this runs many times within one
    // table; ensure() is what keeps the data for the rows and renews it for the next test.
    QVERIFY2(m_fixture.ensure(), qPrintable(m_fixture->server().errorString()));
}

// Called once, after the last test has run, so the server goes while the test object and the
// application still exist.
void tst_HttpApi::cleanupTestCase() {
    m_fixture.reset();
}

namespace {
// What the two outsiders read: "" when they may call the action as well.
const QString Ok;
// References rather than copies: binding one does not read the string, so it makes no difference
// whether the constants in AccessRules or these names are initialised first.
const QString &Class = AccessRules::kNotYourClass;
const QString &School = AccessRules::kNotYourSchool;
const QString &Teacher = AccessRules::kTeachersOnly;
const QString &Other = AccessRules::kNotYours;
const QString &Child = AccessRules::kNotYourChild;
// Has no constant in AccessRules to refer to here, so the text must be kept the same as the
// server's by hand.
const QString Group = QStringLiteral("您不在该群中");
} // namespace

// A row names the call, the account it belongs to, the shape and keys of a good answer, and what
// the two outsiders read. The rows run in this order on one set of demo data, so a row that writes
// must not take away what a later one needs; the comments below mark where the order counts.
void tst_HttpApi::everyActionServesItsCallersOnly_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("shape");     // "list", "object" or "none"
    QTest::addColumn<QStringList>("keys");  // of data, or of its first element
    QTest::addColumn<QString>("asParent");  // a parent of another class
    QTest::addColumn<QString>("asTeacher"); // a teacher of another class

    // The form is read as UTF-8 because some forms hold Chinese text; the other arguments are
    // plain ASCII.
    const auto row = [](const char *name, const char *action, const char *form, const char *owner,
                        const char *shape, const QStringList &keys, const QString &asParent,
                        const QString &asTeacher) {
        QTest::newRow(name) << QString::fromLatin1(action) << QString::fromUtf8(form)
                            << QString::fromLatin1(owner) << QString::fromLatin1(shape) << keys
                            << asParent << asTeacher;
    };
    // The form itself says who logs in, so the outsiders log in as teacher1 as well and are
    // served.
    row("login", "login", "user=teacher1&pass={md5:123456}", "teacher1", "object",
        {"mid", "user", "realname", "mobile", "sid", "cid", "school", "class", "rid", "token"}, Ok,
        Ok);
    // Each caller ends a session of their own, which is why nobody is refused.
    row("logout", "logout", "", "teacher1", "none", {}, Ok, Ok);
    row("getSduteList", "getSduteList", "sid=1&cid=1", "teacher1", "list",
        {"id", "sid", "cid", "class", "school", "realname", "nid", "sex", "birth", "mobile1",
         "mobile2", "mobile3", "card"},
        Class, Class);
    // Both outsiders are outside class 1, yet the answer is Other and not Class: with a mobile
    // given, it is the number that must be the caller's.
    row("getSduteList of a parent's children", "getSduteList", "sid=1&cid=1&mobile=13800000002",
        "parent2", "list", {"id", "card"}, Other, Other);
    row("getTabackList", "getTabackList", "mobile=13800000001&p=1&rows=2", "parent1", "list",
        {"realname", "dateline"}, Other, Other);
    row("getPushList", "getPushList", "sid=1&cid=1", "parent2", "list",
        {"type", "title", "dateline", "id", "pid"}, Class, Class);
    row("getPushList of the whole school", "getPushList", "sid=1&cid=0", "parent2", "list", {"id"},
        Ok, Ok);
    row("getMysub", "getMysub", "mid=1&day={monday}", "teacher1", "object", {"less", "time"}, Other,
        Other);
    // The cookbook and the pushed articles are the whole school's.
    row("getRecipeList", "getRecipeList", "sid=1&p=1&rows=10", "parent2", "list",
        {"id", "title", "stime", "dateline"}, Ok, Ok);
    row("getRecipeCon", "getRecipeCon", "id=1", "parent2", "object", {"main"}, Ok, Ok);
    row("getArticCon", "getArticCon", "id=1", "parent2", "object", {"url"}, Ok, Ok);
    row("getNoticeList", "getNoticeList", "cid=1&p=1&rows=10", "parent2", "list",
        {"id", "title", "dateline", "content"}, Class, Class);
    row("getNoticeCon", "getNoticeCon", "id=1", "parent2", "object", {"url"}, Class, Class);
    // parent4 has no child in class 1 either, so reading Teacher instead of Class shows that the
    // role is checked before the class.
    row("addNoticeCon", "addNoticeCon",
        "cid=1&title=新通知&content=明天放假&image=[\"http%3A%2F%2Fexample.com%2Fa.png\"]"
        "&userline=李静",
        "teacher1", "object", {"id"}, Teacher, Class);
    row("getAlbumList", "getAlbumList", "cid=1&p=1&rows=10", "parent2", "list",
        {"id", "title", "cover", "dateline", "intro"}, Class, Class);
    // Albums are shared in chat with friends: teacher2 is a friend of teacher1.
    row("getAlbumCon", "getAlbumCon", "id=1&cid=1", "parent3", "object", {"image"}, Class, Ok);
    row("addAlbumCon", "addAlbumCon", "cid=1&title=新相册&intro=介绍&image=[]&userline=李静",
        "teacher1", "object", {"id"}, Teacher, Class);
    row("getDaistat", "getDaistat", "sid=1&cid=1&daiact=1&stime={first}&etime={last}", "teacher1",
        "list", {"key", "rows", "info"}, Teacher, Class);
    row("getDailyList", "getDailyList", "sid=1&cid=1&p=1&rows=10", "teacher1", "list",
        {"id", "realname", "dateline", "daisort", "stime", "etime", "mark"}, Class, Class);
    row("getDailyList of a parent", "getDailyList", "sid=1&cid=1&p=1&rows=10", "parent3", "list",
        {"id", "mark"}, Class, Class);
    row("getDailyCon", "getDailyCon", "id=4", "parent3", "object", {"state", "mark"}, Class, Class);
    // Leave 4 has to be pending when teacher1 decides it, since a decision cannot be changed. Had
    // one of the outsiders' calls gone through, the owner's would be refused.
    row("setDailyCon", "setDailyCon", "id=4&state=2", "teacher1", "none", {}, Teacher, Class);
    // The two outsiders are turned away for different reasons: a parent needs the child to be
    // theirs, a teacher needs the pupil to be in their class.
    row("addDailyCon", "addDailyCon",
        "id=1&state=0&daisort=2&stime={monday}&etime={monday}&userline=张伟&mark=发烧", "parent1",
        "object", {"id"}, Child, Class);
    row("addDailyCon by the teacher", "addDailyCon",
        "id=2&state=0&daisort=1&stime={monday}&etime={monday}&userline=李静&mark=看病", "teacher1",
        "object", {"id"}, Child, Class);
    // The nid must be one no pupil has, as a second pupil with the same nid is refused;
    // pupilRegistration() shows that.
    row("addSduteCon", "addSduteCon",
        "nid=X1&realname=新同学&sex=1&birth=1286640000&regyear=2015&cid=1&parent1=父亲"
        "&mobile1=13600000000&parent2=母亲&mobile2=&parent3=其他联系方式&mobile3=&userline=李静",
        "teacher1", "none", {}, Teacher, Class);
    row("getClubList1", "getClubList1", "mid=3", "parent1", "object", {"class", "free"}, Other,
        Other);
    row("getClubCon1 of a class group", "getClubCon1", "id=1&type=class", "parent2", "list",
        {"realname", "mobile"}, Class, Class);
    row("getClubCon1 of a free group", "getClubCon1", "id=3&type=free", "parent2", "list",
        {"mid", "username", "realname"}, Group, Group);
    row("addClubCon", "addClubCon", "mid=3&title=新群", "parent1", "object", {"id"}, Other, Other);
    row("exitClubCon", "exitClubCon", "mid=1&id=3", "teacher1", "none", {}, Other, Other);
    // fid and mobile are lists separated by commas, and their empty parts are passed over: this
    // form names one member by id and one by number.
    row("setClubCon", "setClubCon", "mid=3&fid=5,&id=3&mobile=13800000004,,,", "parent1", "object",
        {"added"}, Other, Other);
    row("getIsfdCon", "getIsfdCon", "mid=3", "parent1", "object", {"m_info", "f_info"}, Other,
        Other);
    row("getMemberCon", "getMemberCon", "mobile=13800000005", "parent1", "object",
        {"mid", "realname", "mobile"}, Ok, Ok);
    row("addIsfdCon", "addIsfdCon", "mid=6&fid=7&message=你好", "parent4", "none", {}, Other,
        Other);
    // Only the one asked answers a request: parent3 asked parent1.
    row("setIsfdCon", "setIsfdCon", "mid=5&fid=3&state=2", "parent1", "none", {}, Other, Other);
    // In the friend actions mid is the one who asked and fid the one who was asked. The caller,
    // parent1, is therefore in fid here, and the check cannot simply compare mid with the session.
    row("addFirendsCon", "addFirendsCon", "mid=4&fid=3", "parent1", "none", {}, Other, Other);
    // Ends the friendship that lets teacher2 read album 1 in the getAlbumCon row, so this row has
    // to stay below that one.
    row("delFirendsCon", "delFirendsCon", "mid=1&fid=2", "teacher1", "none", {}, Other, Other);
    row("getFirendsList1", "getFirendsList1", "mid=1", "teacher1", "object", {"class", "free"},
        Other, Other);
    // Leaves parent5 with a new password for the rest of the table, so a later row cannot log
    // parent5 in with the usual one; the row after this does the same to parent4. npass has the
    // form of a digest because anything else is refused, as passwordChange() shows.
    row("resetPass", "resetPass", "mid=7&opass={md5:123456}&npass=0123456789abcdef0123456789abcdef",
        "parent5", "none", {}, Other, Other);
    // Needs no session: the code sent to the number proves who asks.
    row("resetPassBySms", "resetPassBySms",
        "mobile=13800000004&code={sms}&npass=0123456789abcdef0123456789abcdef", "parent4", "object",
        {"user"}, Ok, Ok);
}

// Called as a parent and as a teacher of another class, without a session, then as the
// owner: the outsiders are refused (or served, where the action is theirs too) and change
// nothing the owner's call relies on; without a session only the login answers.
void tst_HttpApi::everyActionServesItsCallersOnly() {
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, owner);
    QFETCH(QString, shape);
    QFETCH(QStringList, keys);
    QFETCH(QString, asParent);
    QFETCH(QString, asTeacher);

    // Outsiders come from the class the owner is not in: class 1 for an owner of class 2,
    // otherwise class 2. parent1 has children in both, so it is treated as class 1 and is not
    // among the accounts picked as outsiders.
    const bool classTwo = owner == QLatin1String("teacher2") || owner == QLatin1String("parent4") ||
                          owner == QLatin1String("parent5");
    const QString parent = classTwo ? QStringLiteral("parent2") : QStringLiteral("parent4");
    const QString teacher = classTwo ? QStringLiteral("teacher1") : QStringLiteral("teacher2");
    // These two actions prove the caller by what is in the form, so they are expected to answer
    // without a session as well.
    const bool opensByItself =
        action == QLatin1String("login") || action == QLatin1String("resetPassBySms");
    // A code the SMS service has just sent to the form's number, for each call that uses one.
    const auto withCode = [this, &form] {
        // Works on a copy and asks for a new code each time. The form is posted four times, by two
        // outsiders, without a session and by the owner, and a code is good for one successful
        // use.
        QString f = form;
        // The number is taken from the first field, so a form with {sms} has to begin with
        // mobile=.
        if (f.contains(QStringLiteral("{sms}")))
            f.replace(QStringLiteral("{sms}"),
                      m_fixture->requestSmsCode(fields(form).first().second));
        return f;
    };
    for (const auto &[who, msg] : {std::pair{parent, asParent}, std::pair{teacher, asTeacher}}) {
        const J answer = call(who, action, withCode());
        if (msg.isEmpty()) {
            QVERIFY2(answer["status"].toInt() == 1,
                     qPrintable(who + ": " + answer["msg"].toString()));
        } else {
            QCOMPARE(answer["status"].toInt(), 0);
            QCOMPARE(answer["msg"].toString(), msg);
            // Undefined means that the key is absent. A refusal with an empty or null data would
            // fail here.
            QVERIFY(answer.v.toObject().value("data").isUndefined());
        }
    }
    const J anonymous = call(QString(), action, withCode());
    QCOMPARE(anonymous["status"].toInt(), opensByItself ? 1 : 0);
    if (!opensByItself)
        QCOMPARE(anonymous["msg"].toString(), AccessRules::kSessionEnded);

    // The owner comes last, so this call also shows that the refused ones left the records as they
    // were.
    const QJsonObject answer = call(owner, action, withCode());
    QVERIFY2(answer.value(QStringLiteral("status")).toInt() == 1,
             qPrintable(answer.value(QStringLiteral("msg")).toString()));
    QVERIFY(answer.value(QStringLiteral("msg")).isString());
    const QJsonValue data = answer.value(QStringLiteral("data"));
    QJsonObject keyed;
    // With the shape "none" neither branch runs and keyed stays empty, so such a row has to have
    // an empty list of keys.
    if (shape == QLatin1String("list")) {
        QVERIFY(data.isArray());
        QVERIFY2(!data.toArray().isEmpty(), "the demo data fills every list");
        // The keys are looked for in the first element, not in the whole list.
        keyed = data.toArray().first().toObject();
    } else if (shape == QLatin1String("object")) {
        QVERIFY(data.isObject());
        keyed = data.toObject();
    }
    for (const QString &key : keys)
        QVERIFY2(keyed.contains(key), qPrintable(key));
    // Paged lists say how many rows there are on all pages.
    if (fields(form).contains({QStringLiteral("p"), QStringLiteral("1")}))
        QVERIFY(answer.value(QStringLiteral("rows")).toInt() >= data.toArray().size());
    // The next row logs in afresh: this one may have ended sessions.
    m_fixture->forgetSessions();
}

// The columns give the s_time and s_sign to send, where an empty one is left out of the request,
// and the expected refusal. A sign belongs to one time and one key, so rows vary either of them,
// the sign's text or the distance from the clock.
void tst_HttpApi::signatureIsChecked_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("msg"); // "" when it passes
    // Read once for the whole table. The rows at 540 and 660 seconds lie a minute to either side
    // of ten minutes, so the time the rows take to run does not carry them across the limit.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The fixture's server accepts the key of a default ServerOptions; the rows that pass rely on
    // that.
    const QString key = ServerOptions().apiKey;
    // signature() returns the time field and the sign field in that order, so [1].second is the
    // value of the sign. The underscore is there because signed is a C++ keyword.
    const auto signed_ = [&key](qint64 time) {
        return ServerFixture::signature(key, time)[1].second;
    };
    const QString good = signed_(now);
    const QString badSign = QStringLiteral("签名错误，请求被拒绝");
    const QString &clock = RequestClock::kSkewedMsg;
    QTest::newRow("no signature") << QString() << QString() << badSign;
    QTest::newRow("no time") << QString() << good << badSign;
    // The sign is right for now but sent with now + 1: the time is part of what is signed and
    // cannot be changed afterwards.
    QTest::newRow("other time") << QString::number(now + 1) << good << badSign;
    QTest::newRow("other key") << QString::number(now)
                               << ServerFixture::signature(QStringLiteral("guess"), now)[1].second
                               << badSign;
    // The digits are right and one letter follows. The time must be taken as a whole, not read up
    // to the first character that is no digit.
    QTest::newRow("time not a number")
        << QString::number(now) + QStringLiteral("x") << good << badSign;
    // The first 31 characters match, so this row fails if a prefix of the sign were enough.
    QTest::newRow("truncated sign") << QString::number(now) << good.left(31) << badSign;
    QTest::newRow("upper-case sign") << QString::number(now) << good.toUpper() << badSign;
    // From here on each sign matches its time, so the refusal is about the clock alone and has a
    // message of its own.
    QTest::newRow("time 0") << "0" << signed_(0) << clock;
    QTest::newRow("time 9999999999") << "9999999999" << signed_(9999999999LL) << clock;
    QTest::newRow("11 minutes slow") << QString::number(now - 660) << signed_(now - 660) << clock;
    QTest::newRow("11 minutes fast") << QString::number(now + 660) << signed_(now + 660) << clock;
    QTest::newRow("9 minutes slow") << QString::number(now - 540) << signed_(now - 540) << Ok;
    QTest::newRow("9 minutes fast") << QString::number(now + 540) << signed_(now + 540) << Ok;
}

// Builds the login by hand from the row's time and sign. The false given to post() keeps the
// fixture from adding a signature, without which the rows that leave a field out would prove
// nothing. A login is used because it needs no session.
void tst_HttpApi::signatureIsChecked() {
    QFETCH(QString, time);
    QFETCH(QString, sign);
    QFETCH(QString, msg);
    ServerFixture::Fields f = fields(QStringLiteral("user=teacher1&pass={md5:123456}"));
    if (!time.isEmpty())
        f.append({QStringLiteral("s_time"), time});
    if (!sign.isEmpty())
        f.append({QStringLiteral("s_sign"), sign});
    const QJsonObject answer = m_fixture->post(QStringLiteral("login"), f, false);
    if (msg.isEmpty()) {
        QCOMPARE(answer.value(QStringLiteral("status")).toInt(), 1);
        return;
    }
    QCOMPARE(answer.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(answer.value(QStringLiteral("msg")).toString(), msg);
    QVERIFY(!answer.contains(QStringLiteral("data")));
}

// Rows run as teacher1, whose mid is 1 and whose class is 1, so forms with mid=1 or cid=1 are not
// refused for who is calling but for what they hold.
void tst_HttpApi::badInputIsRefused_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("msg");
    QTest::newRow("unknown action") << "dropTables"
                                    << ""
                                    << "未知的接口：dropTables";
    QTest::newRow("missing field") << "getNoticeList"
                                   << "p=1&rows=10"
                                   << "缺少参数cid";
    // The value is "1 OR 1=1". It begins with a digit, yet it must be refused as a whole and not
    // be read as 1.
    QTest::newRow("id not a number") << "getAlbumCon"
                                     << "id=1 OR 1=1&cid=1"
                                     << "参数id不是有效的数字";
    // The quotes are ordinary characters of a user name that no account has.
    QTest::newRow("quote in a text") << "login"
                                     << "user=' OR '1'='1&pass={md5:123456}"
                                     << "账号或密码错误";
    // The same words as for the unknown account in the row above, so the answer does not tell
    // which of the two was wrong.
    QTest::newRow("wrong password")
        << "login"
        << "user=teacher1&pass=" + ServerFixture::md5("x") << "账号或密码错误";
    QTest::newRow("no such notice") << "getNoticeCon"
                                    << "id=999"
                                    << "通知不存在或已被删除";
    // Album 1 exists, but in class 1: id and cid must belong together, and a mismatch reads like a
    // missing album.
    QTest::newRow("album of another class") << "getAlbumCon"
                                            << "id=1&cid=2"
                                            << "相册不存在或已被删除";
    QTest::newRow("bad date") << "getDaistat"
                              << "sid=1&cid=1&daiact=1&stime=2015-13-1&etime=x"
                              << "日期格式不正确";
    QTest::newRow("statistics ending before they start")
        << "getDaistat"
        << "sid=1&cid=1&daiact=2&stime=2015-9-3&etime=2015-9-2"
        << "结束日期不能早于开始日期";
    // 1441209600 - 1441123200 is 86400, so the end lies exactly one day before the start.
    QTest::newRow("end before start")
        << "addDailyCon"
        << "id=1&state=0&daisort=1&stime=1441209600&etime=1441123200&mark=x"
        << "结束日期不能早于开始日期";
    // The number still fits a signed 64-bit integer, so it parses. Counted in milliseconds, as
    // QDateTime does, it would not fit, so its range has to be checked and parsing alone is not
    // enough.
    QTest::newRow("times beyond any date")
        << "addDailyCon"
        << "id=1&state=0&daisort=1&stime=999999999999999999&etime=999999999999999999&mark=x"
        << "请假时间不正确";
    QTest::newRow("birth beyond any date")
        << "addSduteCon"
        << "nid=Z9&realname=x&sex=1&birth=999999999999999999&regyear=2015&cid=1&mobile1=136"
        << "出生日期不正确";
    QTest::newRow("image list not JSON") << "addAlbumCon"
                                         << "cid=1&title=t&image={"
                                         << "图片列表格式不正确";
    // The list is good JSON and the address is escaped like the valid one in addNoticeCon; it is
    // the address itself that is refused.
    QTest::newRow("script address") << "addAlbumCon"
                                    << "cid=1&title=t&image=[\"javascript%3Aalert(1)\"]"
                                    << "图片地址无效";
    // Two blanks: a name of spaces counts as empty.
    QTest::newRow("empty group name") << "addClubCon"
                                      << "mid=1&title=  "
                                      << "请填写群名称";
    QTest::newRow("friend of oneself") << "addIsfdCon"
                                       << "mid=1&fid=1&message=hi"
                                       << "不能添加自己为好友";
    QTest::newRow("unknown member") << "addIsfdCon"
                                    << "mid=1&fid=4242&message=hi"
                                    << "用户不存在";
    QTest::newRow("no such pupil") << "addDailyCon"
                                   << "id=4242&state=0&daisort=1&stime=1441209600&etime="
                                      "1441209600&mark=x"
                                   << "学生不存在";
}

// The session of teacher1 goes along with the login rows too, and does not change their answer.
void tst_HttpApi::badInputIsRefused() {
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, msg);
    const J answer = call(QStringLiteral("teacher1"), action, form);
    QCOMPARE(answer["status"].toInt(), 0);
    QCOMPARE(answer["msg"].toString(), msg);
}

// The cap column is the longest text a field takes and msg is the refusal for one character more.
// The rest of each form is such that the length is the first thing the server objects to.
void tst_HttpApi::textFieldsHaveCaps_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form"); // {text} stands for the capped text
    QTest::addColumn<int>("cap");
    QTest::addColumn<QString>("msg");
    const auto row = [](const char *name, const char *owner, const char *action, const char *form,
                        int cap, const char *msg) {
        QTest::newRow(name) << QString::fromLatin1(owner) << QString::fromLatin1(action)
                            << QString::fromUtf8(form) << cap << QString::fromUtf8(msg);
    };
    row("notice title", "teacher1", "addNoticeCon", "cid=1&title={text}&content=c", 60,
        "通知标题不能超过60个字");
    // At three bytes a character this is about 60,000 bytes of UTF-8 even before it is escaped for
    // the form. The server has to accept a body that long for its own message about the cap to
    // come back.
    row("notice content", "teacher1", "addNoticeCon", "cid=1&title=t&content={text}", 20000,
        "通知内容不能超过20000个字");
    row("album title", "teacher1", "addAlbumCon", "cid=1&title={text}", 60,
        "相册标题不能超过60个字");
    row("album description", "teacher1", "addAlbumCon", "cid=1&title=t&intro={text}", 2000,
        "相册介绍不能超过2000个字");
    row("leave reason", "parent1", "addDailyCon",
        "id=1&state=0&daisort=1&stime={monday}&etime={monday}&mark={text}", 2000,
        "请假原因不能超过2000个字");
    row("friend request", "parent1", "addIsfdCon", "mid=3&fid=7&message={text}", 100,
        "验证信息不能超过100个字");
    row("group name", "parent1", "addClubCon", "mid=3&title={text}", 30, "群名称不能超过30个字");
    row("pupil's parent number", "teacher1", "addSduteCon",
        "nid=N1&realname=r&sex=1&birth=1286640000&regyear=2015&cid=1&mobile1={text}", 20,
        "父亲联系方式不能超过20个字");
    row("search number", "parent1", "getMemberCon", "mobile={text}", 20, "手机号不能超过20个字");
    // Any other field has the general cap.
    row("group type", "parent2", "getClubCon1", "id=3&type={text}", 200, "参数type过长");
}

// Tries each field one character over its cap and then exactly at it. The second call need not
// succeed: a search for a number made of such characters may well be refused, but not for its
// length.
void tst_HttpApi::textFieldsHaveCaps() {
    QFETCH(QString, owner);
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(int, cap);
    QFETCH(QString, msg);
    // The filler is one UTF-16 unit but three bytes in UTF-8, so 60 of them pass a cap of 60 only
    // if characters are counted and not bytes.
    const auto withText = [&](int length) {
        QString text = form;
        return text.replace(QStringLiteral("{text}"), QString(length, QChar(0x5B57)));
    };
    // The longer text goes first: its call is refused and stores nothing, such as a waiting friend
    // request, that would stand in the way of the next one.
    const J over = call(owner, action, withText(cap + 1));
    QCOMPARE(over["status"].toInt(), 0);
    QCOMPARE(over["msg"].toString(), msg);
    // At the cap the text is no reason to refuse.
    QVERIFY(call(owner, action, withText(cap))["msg"].toString() != msg);
}

// Two logins of one account must give different tokens that both work. The table is then searched
// for the token itself, which must not be found, and for its SHA-256 digest, which must lead to
// member 3, parent1.
void tst_HttpApi::loginOpensASessionStoredHashed() {
    const QJsonObject first = m_fixture->login("parent1");
    const QJsonObject second = m_fixture->login("parent1");
    const QString token = first.value("token").toString();
    QCOMPARE(token.size(), 64); // 256 random bits
    QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(token).hasMatch());
    QVERIFY(token != second.value("token").toString());
    // Only the digest is kept: the database holds nothing a client could send.
    Database *db = m_fixture->server().database();
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM sessions WHERE digest = ?", {token}).toInt(), 0);
    // The digest is taken over the 64 hexadecimal characters as text, not over the 32 bytes they
    // stand for.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex());
    QCOMPARE(db->scalar("SELECT mid FROM sessions WHERE digest = ?", {digest}).toInt(), 3);
    // Logins beyond the cap end the least recently used sessions, never the newest.
    QString last;
    // Use is recorded in seconds, so many of these logins share the same time; even among equals
    // the newest has to be one of those kept.
    for (int i = 0; i < SessionStore::kMaxPerMember + 5; ++i)
        last = m_fixture->login("parent2").value("token").toString();
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM sessions WHERE mid = 4").toInt(),
             SessionStore::kMaxPerMember);
    QCOMPARE(J(m_fixture->post("getIsfdCon", {{"s_token", last}}))["status"].toInt(), 1);
    // Both sessions serve.
    for (const QJsonObject &user : {first, second})
        QCOMPARE(J(m_fixture->post(
                     "getClubList1",
                     {{"mid", "3"}, {"s_token", user.value("token").toString()}}))["status"]
                     .toInt(),
                 1);
}

// Uses several tokens side by side to show how far each ending reaches: a logout ends the one
// session it is sent with, a password change ends those of the whole account, and another member's
// session outlives both.
void tst_HttpApi::logoutAndPasswordChangeEndSessions() {
    // Without a mid, getIsfdCon serves whoever the session belongs to, so a status of 1 says that
    // the token is alive and nothing more.
    const auto works = [this](const QString &token) {
        return J(m_fixture->post("getIsfdCon", {{"s_token", token}}))["status"].toInt() == 1;
    };
    const QString phone = m_fixture->login("parent1").value("token").toString();
    const QString tablet = m_fixture->login("parent1").value("token").toString();
    QVERIFY(works(phone) && works(tablet));

    QCOMPARE(J(m_fixture->post("logout", {{"s_token", phone}}))["status"].toInt(), 1);
    QVERIFY(!works(phone));
    QVERIFY(works(tablet)); // the other device stays logged in

    const QString other = m_fixture->login("parent2").value("token").toString();
    // Opened after the logout and before the change, so at the time of the change parent1 has two
    // live sessions, tablet and again.
    const QString again = m_fixture->login("parent1").value("token").toString();
    QCOMPARE(J(m_fixture->post("resetPass", {{"s_token", tablet},
                                             {"opass", ServerFixture::md5("123456")},
                                             {"npass", ServerFixture::md5("新的")}}))["status"]
                 .toInt(),
             1);
    // Every session of the account ends, the one that changed it included; others' stay.
    QVERIFY(!works(tablet));
    QVERIFY(!works(again));
    QVERIFY(works(other));
    const J refused = J(m_fixture->post("getIsfdCon", {{"s_token", again}}));
    QCOMPARE(refused["msg"].toString(), QStringLiteral("请重新登录"));
}

// Moves the stored time of use back instead of waiting. A session unused for a little over thirty
// days is refused, one unused for twenty-nine is served and has its time renewed.
void tst_HttpApi::sessionsEndAfterThirtyDaysUnused() {
    const QString stale = m_fixture->login("parent1").value("token").toString();
    const QString recent = m_fixture->login("parent2").value("token").toString();
    Database *db = m_fixture->server().database();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The extra 60 seconds put it clearly past the limit, whatever second the request arrives in.
    db->execute("UPDATE sessions SET used = ? WHERE mid = 3", {now - 30 * 86400 - 60});
    db->execute("UPDATE sessions SET used = ? WHERE mid = 4", {now - 29 * 86400});
    QCOMPARE(J(m_fixture->post("getIsfdCon", {{"s_token", stale}}))["msg"].toString(),
             QStringLiteral("请重新登录"));
    QCOMPARE(J(m_fixture->post("getIsfdCon", {{"s_token", recent}}))["status"].toInt(), 1);
    // Used now, it has thirty days again.
    QVERIFY(db->scalar("SELECT used FROM sessions WHERE mid = 4").toLongLong() >= now);
    // The stale session is not just refused; its row is gone from the table.
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM sessions WHERE mid = 3").toInt(), 0);
}

// A form may name any mid, so the server has to compare it with the session's member, and take the
// session's member when there is none. The last part sends tokens that match no session and
// expects to be told to log in again.
void tst_HttpApi::theCallerComesFromTheSessionNeverFromMid() {
    m_fixture->actAs("parent1");
    // Another account's friend requests, through its mid: refused.
    QCOMPARE(call("getIsfdCon", "mid=4")["msg"].toString(), AccessRules::kNotYours);
    // No mid at all: the session's own.
    const J own = call("getIsfdCon", "");
    QCOMPARE(own["status"].toInt(), 1);
    // This figure comes from the demo data and changes with it.
    QCOMPARE(own["data"]["f_info"].toArray().size(), 4); // the requests parent1 received
    // A made-up or someone else's token in another form is no session.
    for (const QString &token : {QString(64, 'a'), QStringLiteral("1 OR 1=1"), QString()})
        QCOMPARE(J(m_fixture->post("getIsfdCon", {{"s_token", token}}))["msg"].toString(),
                 QStringLiteral("请重新登录"));
    // The chat log-in of the same check: see tst_chatserver and the end-to-end chat tests.
}

// Covers the limit on wrong passwords step by step: four tries are free, a full window clears
// them, the fifth within a window starts the wait, and the wait covers one account and ends on
// time.
void tst_HttpApi::wrongPasswordsMakeTheAccountWait() {
    LoginThrottle *throttle = m_fixture->server().loginThrottle();
    qint64 now = 1700000000;
    // The throttle's time now stands still except where the test moves it on, so a minute's wait
    // takes no time.
    throttle->setClock([&now] { return now; });
    const auto login = [this](const char *account, const QString &password) {
        return J(m_fixture->post(
            "login", {{"user", account}, {"pass", ServerFixture::md5(password)}, {"s_token", {}}}));
    };
    // Four wrong ones, a minute apart from the next four: no wait.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(login("parent1", "wrong")["msg"].toString(), QStringLiteral("账号或密码错误"));
    // A whole window later the first four no longer count. If they did, the next four would make
    // eight and the wait would begin among them.
    now += LoginThrottle::kWindowSeconds;
    for (int i = 0; i < 4; ++i)
        QCOMPARE(login("parent1", "wrong")["msg"].toString(), QStringLiteral("账号或密码错误"));
    // The fifth within the minute: now even the right password waits, for that account only.
    QCOMPARE(login("parent1", "wrong")["msg"].toString(), QStringLiteral("账号或密码错误"));
    const QString wait = QStringLiteral("密码错误次数过多，请1分钟后再试");
    // The fifth wrong try was still answered as a wrong password; the wait shows from the next try
    // on, and the right password is not looked at any more favourably.
    QCOMPARE(login("parent1", "123456")["msg"].toString(), wait);
    QCOMPARE(login("parent1", "123456")["status"].toInt(), 0);
    QCOMPARE(login("parent2", "123456")["status"].toInt(), 1);
    // The old password in a password change counts as a try as well.
    QCOMPARE(J(m_fixture->postAs(
                 "parent2", "resetPass",
                 {{"opass", ServerFixture::md5("x")}, {"npass", ServerFixture::md5("y")}}))["msg"]
                 .toString(),
             QStringLiteral("原密码错误"));
    // One second is left, and the text still says one minute: what remains is rounded up.
    now += LoginThrottle::kWindowSeconds - 1;
    QCOMPARE(login("parent1", "123456")["msg"].toString(), wait);
    // The minute since the fifth wrong try is now full. The try one second ago was refused but has
    // not made the wait longer.
    now += 1;
    QCOMPARE(login("parent1", "123456")["status"].toInt(), 1);
    // 300 guesses in a row cost the guesser the minute, whatever their speed.
    int tried = 0;
    // The work is in the condition: tried grows with each answer that is not the wait. With five
    // tries allowed, five answers pass and the sixth ends the loop at 5. The 300 only bounds the
    // loop in case the wait never comes.
    for (; tried < 300 && login("parent3", "guess")["msg"].toString() != wait; ++tried) {
    }
    QCOMPARE(tried, LoginThrottle::kMaxFailures);
}

// Sends another person's name as userline, once with a notice and once with a leave request, and
// reads back the name stored. Both must carry the name of the account behind the session.
void tst_HttpApi::authorIsTheCaller() {
    m_fixture->actAs("teacher2");
    // What the form says of its author is not taken: the notice is signed by who posts it.
    const J posted = call("addNoticeCon", "cid=2&title=通知&content=内容&image=[]&userline=李静");
    QCOMPARE(posted["status"].toInt(), 1);
    QCOMPARE(
        m_fixture->server()
            .database()
            ->scalar("SELECT userline FROM notices WHERE id = ?", {posted["data"]["id"].v.toInt()})
            .toString(),
        QStringLiteral("王芳"));
    // The leave is made by the parent and read by the teacher of the same class, because
    // getDailyCon is open to that class.
    const J leave =
        call("parent4", "addDailyCon",
             "id=14&state=0&daisort=1&stime={monday}&etime={monday}&userline=王芳&mark=看病");
    QCOMPARE(leave["status"].toInt(), 1);
    QCOMPARE(call("teacher2", "getDailyCon",
                  "id=" + QString::number(leave["data"]["id"].toInt()))["data"]["userline"]
                 .toString(),
             QStringLiteral("黄丽"));
}

// Follows one leave from the request through the decision to the statistics. State 0 is pending
// and 1 is approved; the id from the first answer is used in all later calls.
void tst_HttpApi::leaveRequestLifecycle() {
    m_fixture->actAs("teacher1");
    const QDate today = QDate::currentDate();
    const QString day = QString::number(today.startOfDay().toSecsSinceEpoch());
    // rows counts the entries on all pages, so it rises by one even when the first page of ten is
    // already full.
    const int before = call("getDailyList", "sid=1&cid=1&p=1&rows=10")["rows"].toInt();
    // Start and end are the same moment, which makes a leave of one day.
    const J added = call("addDailyCon", "id=9&state=0&daisort=1&stime=" + day + "&etime=" + day +
                                            "&userline=x&mark=看病");
    QCOMPARE(added["status"].toInt(), 1);
    const QString id = QString::number(added["data"]["id"].toInt());
    QCOMPARE(call("getDailyList", "sid=1&cid=1&p=1&rows=10")["rows"].toInt(), before + 1);
    QCOMPARE(call("getDailyCon", "id=" + id)["data"]["state"].toInt(), 0);

    QCOMPARE(call("setDailyCon", "id=" + id + "&state=1")["status"].toInt(), 1);
    QCOMPARE(call("getDailyCon", "id=" + id)["data"]["state"].toInt(), 1);
    // A decision is final.
    const J again = call("setDailyCon", "id=" + id + "&state=2");
    QCOMPARE(again["status"].toInt(), 0);
    QCOMPARE(call("getDailyCon", "id=" + id)["data"]["state"].toInt(), 1);

    // An approved school day counts in both statistics.
    if (today.dayOfWeek() <= 5) {
        // Reached from Monday to Friday only; on a weekend the statistics are not looked at. Start
        // and end are both today, so the answer per day has exactly one entry.
        const QString range =
            "&stime=" + today.toString("yyyy-M-d") + "&etime=" + today.toString("yyyy-M-d");
        const QJsonArray perDay =
            call("getDaistat", "sid=1&cid=1&daiact=1" + range)["data"].toArray();
        QCOMPARE(perDay.size(), 1);
        // The request writes the date without leading zeros and the answer with them: 2025-3-5 is
        // asked for and 2025-03-05 comes back.
        QCOMPARE(perDay[0]["key"].toString(), today.toString("yyyy-MM-dd"));
        // Demo pupils may be away on the same day, so the new leave is searched for by id and name
        // instead of being expected first.
        bool listed = false;
        for (const J who : perDay[0]["info"].toArray())
            listed |= who["id"].toInt() == 9 && who["realname"].toString() == "高梓萱";
        QVERIFY(listed);
        const QJsonArray perPupil =
            call("getDaistat", "sid=1&cid=1&daiact=2" + range)["data"].toArray();
        // The key is made of parts joined by dashes, with the pupil's name second. One school day
        // of leave gives a count of 1.
        for (const J rec : perPupil) {
            if (rec["key"].toString().section('-', 1, 1) == "高梓萱")
                QCOMPARE(rec["rows"].toInt(), 1);
        }
    }
}

// mid and fid name the request, from the asker to the one asked, and not the caller. That is why
// parent3 answers with mid=7&fid=5, the same pair parent5 sent.
void tst_HttpApi::friendRequestLifecycle() {
    // parent5 (7) asks parent3 (5).
    QCOMPARE(call("parent5", "addIsfdCon", "mid=7&fid=5&message=你好")["status"].toInt(), 1);
    // A waiting request blocks one in the opposite direction too, so two people cannot have two
    // open requests with each other.
    QCOMPARE(call("parent3", "addIsfdCon", "mid=5&fid=7&message=再来")["msg"].toString(),
             QStringLiteral("已有等待验证的好友申请"));
    // Not friends before the request is accepted, and not by the asker's say.
    QCOMPARE(call("parent5", "addFirendsCon", "mid=7&fid=5")["status"].toInt(), 0);
    // The session is the asker's here: the pair is right, but the answer is not theirs to give.
    QCOMPARE(call("parent5", "setIsfdCon", "mid=7&fid=5&state=1")["status"].toInt(), 0);
    // f_info holds the requests received and m_info those sent, so the same request is found in
    // one for parent3 and in the other for parent5.
    const QJsonArray received = call("parent3", "getIsfdCon", "mid=5")["data"]["f_info"].toArray();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0]["m_real"].toString(), QStringLiteral("周敏"));
    QCOMPARE(received[0]["message"].toString(), QStringLiteral("你好"));

    QCOMPARE(call("parent3", "setIsfdCon", "mid=7&fid=5&state=1")["status"].toInt(), 1);
    // The request has already been answered, so a second answer is refused even from the right
    // person.
    QCOMPARE(call("parent3", "setIsfdCon", "mid=7&fid=5&state=2")["status"].toInt(), 0);
    // Accepting and becoming friends are two calls, and this one is let through because the
    // request has been accepted.
    QCOMPARE(call("parent3", "addFirendsCon", "mid=7&fid=5")["status"].toInt(), 1);
    QCOMPARE(call("parent5", "getIsfdCon", "mid=7")["data"]["m_info"][0]["f_real"].toString(),
             QStringLiteral("刘洋"));
    // Reads one account's own list. It is called for both sides because one call has to make, and
    // later end, the friendship for both.
    const auto friendsOf = [this](const char *account, const char *mid) {
        QStringList names;
        for (const J f :
             call(account, "getFirendsList1", QString("mid=") + mid)["data"]["free"].toArray())
            names << f["username"].toString();
        return names;
    };
    QVERIFY(friendsOf("parent3", "5").contains("parent5"));
    QVERIFY(friendsOf("parent5", "7").contains("parent3"));

    QCOMPARE(call("parent3", "delFirendsCon", "mid=5&fid=7")["status"].toInt(), 1);
    QVERIFY(!friendsOf("parent5", "7").contains("parent3"));
    QCOMPARE(call("parent3", "delFirendsCon", "mid=5&fid=7")["msg"].toString(),
             QStringLiteral("对方不是您的好友"));
}

// Goes through the life of a group: parent3 founds it, two members join in one call, outsiders and
// class groups are turned away, and it closes when the last member leaves.
void tst_HttpApi::freeGroupLifecycle() {
    const J created = call("parent3", "addClubCon", "mid=5&title=亲子阅读群");
    QCOMPARE(created["status"].toInt(), 1);
    const QString id = QString::number(created["data"]["id"].toInt());
    // Members by id and class contacts by number; numbers without an account are passed over.
    const J added = call("parent3", "setClubCon",
                         "mid=5&fid=3,&id=" + id + "&mobile=13800000004,13700000999,,");
    // One member by id, 3, and one by number, parent4. The number without an account and the empty
    // parts at the end add nothing and do not make the call fail.
    QCOMPARE(added["data"]["added"].toInt(), 2);
    QStringList members;
    for (const J m : call("parent3", "getClubCon1", "id=" + id + "&type=free")["data"].toArray())
        members << m["username"].toString();
    // Compared as a list, so the order counts as well: the founder first, then the member given by
    // id, then the one given by number.
    QCOMPARE(members, QStringList({"parent3", "parent1", "parent4"}));
    QVERIFY(call("parent4", "getClubList1", "mid=6")["data"]["free"].toArray().size() == 1);

    // Someone outside the group cannot add to it; class groups take no one and lose no one.
    QCOMPARE(call("parent5", "setClubCon", "mid=7&fid=7,&id=" + id + "&mobile=")["status"].toInt(),
             0);
    QCOMPARE(call("teacher1", "setClubCon", "mid=1&fid=7,&id=1&mobile=")["status"].toInt(), 0);
    QCOMPARE(call("teacher1", "exitClubCon", "mid=1&id=1")["msg"].toString(),
             QStringLiteral("班级群不能退出"));

    // The founder leaves first, and the other two can still leave after that: the group lasts
    // until it is empty, not until its founder goes.
    for (const auto &[account, mid] :
         {std::pair{"parent3", "5"}, std::pair{"parent1", "3"}, std::pair{"parent4", "6"}})
        QCOMPARE(
            call(account, "exitClubCon", QString("mid=") + mid + "&id=" + id)["status"].toInt(), 1);
    // The last one out closes the group.
    QCOMPARE(call("parent3", "getClubCon1", "id=" + id + "&type=free")["msg"].toString(),
             QStringLiteral("群不存在或已解散"));
}

// A wrong old password and a new one that is no digest are both refused before the valid change
// goes through. The login that follows shows which password counts.
void tst_HttpApi::passwordChange() {
    m_fixture->actAs("parent1");
    const QString newPass = ServerFixture::md5("新密码 1");
    QCOMPARE(
        call("resetPass", "mid=3&opass=" + ServerFixture::md5("wrong") + "&npass=" + newPass)["msg"]
            .toString(),
        QStringLiteral("原密码错误"));
    // The old password is right here, so it is the form of the new one that is refused.
    QCOMPARE(call("resetPass", "mid=3&opass={md5:123456}&npass=plain")["status"].toInt(), 0);
    QCOMPARE(call("resetPass", "mid=3&opass={md5:123456}&npass=" + newPass)["status"].toInt(), 1);
    // login() without a password uses the usual one and returns an empty object when it is
    // refused.
    QVERIFY(m_fixture->login("parent1").isEmpty());
    QCOMPARE(m_fixture->login("parent1", "新密码 1")["mid"].toInt(), 3);
    // What is stored is not the digest the client sends.
    const QString stored = m_fixture->server()
                               .database()
                               ->scalar("SELECT password FROM members WHERE id = 3")
                               .toString();
    // Tested with contains, so the digest may not appear as a part of a longer stored text either.
    QVERIFY(!stored.contains(newPass));
}

// One phone number goes through the life of several codes: none issued, wrong tries, a successful
// reset, a second use, a code too old and one used up by wrong tries. The steps build on each
// other, as each new code has to work after the last one ended.
void tst_HttpApi::passwordResetBySms() {
    const QString phone = QStringLiteral("13800000005"); // parent5
    const QString newPass = ServerFixture::md5("忘了 2");
    // Posts without a session; the code alone has to be enough.
    const auto reset = [&](const QString &code) {
        return call(QString(), "resetPassBySms",
                    "mobile=" + phone + "&code=" + code + "&npass=" + newPass);
    };
    Database &db = *m_fixture->server().database();

    // Nothing issued yet.
    QCOMPARE(reset("123456")["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // A wrong code counts against the code issued, and changes no password.
    const QString code = m_fixture->requestSmsCode(phone);
    QCOMPARE(code.size(), 6);
    // The code is random and could itself be 000000, so the wrong one is chosen to differ from it.
    const QString wrong = code == "000000" ? "000001" : "000000";
    QCOMPARE(reset(wrong)["msg"].toString(), QStringLiteral("验证码错误"));
    QCOMPARE(reset(" " + code)["msg"].toString(), QStringLiteral("验证码错误")); // not trimmed
    // The try with a leading blank counted as well, which makes two.
    QCOMPARE(db.scalar("SELECT tries FROM sms_codes WHERE phone = ?", {phone}).toInt(), 2);
    QCOMPARE(m_fixture->login("parent5")["mid"].toInt(), 7);
    // The code is right but the new password is no digest. The refusal does not use the code up:
    // the same code succeeds below.
    QCOMPARE(call(QString(), "resetPassBySms",
                  "mobile=" + phone + "&code=" + code + "&npass=plain")["msg"]
                 .toString(),
             QStringLiteral("新密码格式不正确"));

    // The right one sets the number's accounts' password, once, and ends their sessions.
    const QString session = m_fixture->tokenOf("parent5");
    const J done = reset(code);
    QCOMPARE(done["status"].toInt(), 1);
    QCOMPARE(done["data"]["user"].toArray(), QJsonArray({"parent5"}));
    QCOMPARE(J(m_fixture->post("getIsfdCon", {{"s_token", session}}))["msg"].toString(),
             AccessRules::kSessionEnded);
    QVERIFY(m_fixture->login("parent5").isEmpty());
    QCOMPARE(m_fixture->login("parent5", "忘了 2")["mid"].toInt(), 7);
    QCOMPARE(reset(code)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // Older than ten minutes: gone.
    const QString late = m_fixture->requestSmsCode(phone);
    // Moves the code's time back by one second more than ten minutes. The condition leaves the
    // code already used untouched.
    db.execute("UPDATE sms_codes SET dateline = dateline - 601 WHERE used = 0");
    QCOMPARE(reset(late)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // Five wrong tries end a code: the right one no longer works after them.
    const QString guessed = m_fixture->requestSmsCode(phone);
    const QString other = guessed == "000000" ? "000001" : "000000";
    // All five wrong tries, the fifth included, read as a wrong code; only the try after them
    // finds the code gone.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(reset(other)["msg"].toString(), QStringLiteral("验证码错误"));
    QCOMPARE(reset(guessed)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // A number no account has.
    const QString stranger = m_fixture->requestSmsCode("13700000000");
    QCOMPARE(call(QString(), "resetPassBySms",
                  "mobile=13700000000&code=" + stranger + "&npass=" + newPass)["msg"]
                 .toString(),
             QStringLiteral("该手机号没有注册账号"));
}

// Registers a pupil, tries the same form again, then reads the class list back and checks the new
// entry and the list as a whole.
void tst_HttpApi::pupilRegistration() {
    m_fixture->actAs("teacher2");
    // The birth date is sent as the start of the day in local time and has to come back as the
    // same date, 2010-10-10, not as a neighbouring day.
    const QString form = "nid=N7&realname=林小雨&sex=2&birth=" +
                         QString::number(QDate(2010, 10, 10).startOfDay().toSecsSinceEpoch()) +
                         "&regyear=2015&cid=2&parent1=父亲&mobile1=13611111111&parent2=母亲"
                         "&mobile2=&parent3=其他联系方式&mobile3=&userline=王芳";
    QCOMPARE(call("addSduteCon", form)["msg"].toString(), QStringLiteral("添加学生成功"));
    QCOMPARE(call("addSduteCon", form)["msg"].toString(), QStringLiteral("学号N7已存在"));
    QJsonObject pupil;
    QSet<int> listed;
    int cards = 0;
    // If each card gave an entry of its own, a pupil with two cards would be listed twice. The ids
    // are collected to rule that out, and the cards are added up to be compared with the number in
    // the table.
    for (const J p : call("getSduteList", "sid=1&cid=2")["data"].toArray()) {
        // Each pupil once, with all its cards.
        QVERIFY(!listed.contains(p["id"].toInt()));
        listed.insert(p["id"].toInt());
        cards += int(p["card"].toArray().size());
        if (p["nid"].toString() == "N7")
            pupil = p;
    }
    QCOMPARE(cards, m_fixture->server()
                        .database()
                        ->scalar(QStringLiteral("SELECT COUNT(*) FROM cards k JOIN pupils p ON"
                                                " p.id = k.pupil_id WHERE p.cid = 2"))
                        .toInt());
    QCOMPARE(pupil["realname"].toString(), QStringLiteral("林小雨"));
    QCOMPARE(pupil["birth"].toString(), QStringLiteral("2010-10-10"));
    QCOMPARE(pupil["sex"].toInt(), 2);
    QCOMPARE(pupil["mobile2"].toString(), QString(""));
    QCOMPARE(pupil["card"].toArray(), QJsonArray());
    QVERIFY(!pupil.contains("card_no"));
}

// The list is written as it is read; it must be what the object it was built as before
// serialised to, byte for byte, whatever the texts hold.
void tst_HttpApi::pupilListKeepsEveryTextAndTheFormOfItsAnswer() {
    m_fixture->actAs("teacher2");
    // Holds characters that JSON must escape, namely a quote, a backslash, a control character and
    // a tab, and one beyond the 16-bit range, which Qt keeps as two units.
    const QString name = QString::fromUcs4(U"小\"雨\\\x01\t😀");
    // A closing tag, the line separator U+2028 and a rare Han character beyond the 16-bit range:
    // nothing here needs escaping in JSON, so it must arrive unchanged.
    const QString parent = QString::fromUcs4(U"父</script>\u2028𠀀");
    const ServerFixture::Fields added{
        {"nid", "N8"},
        {"realname", name},
        {"sex", "1"},
        {"birth", QString::number(QDate(2020, 1, 2).startOfDay().toSecsSinceEpoch())},
        {"regyear", "2023"},
        {"cid", "2"},
        {"parent1", parent},
        {"mobile1", "13622222222"},
    };
    QCOMPARE(J(m_fixture->post("addSduteCon", added))["status"].toInt(), 1);

    // The request is put together by hand, signature and token included, because the bytes of the
    // reply are needed and post() returns the parsed answer.
    QUrlQuery list;
    list.addQueryItem("sid", "1");
    list.addQueryItem("cid", "2");
    for (const auto &[key, value] : m_fixture->signature())
        list.addQueryItem(key, value);
    list.addQueryItem("s_token", m_fixture->tokenOf("teacher2"));
    const ServerFixture::Reply reply = m_fixture->send(
        "POST", m_fixture->url("/App/getSduteList"), list.query(QUrl::FullyEncoded).toUtf8(),
        {{"Content-Type", "application/x-www-form-urlencoded"}});
    QCOMPARE(reply.status, 200);
    QJsonParseError error;
    const QJsonObject answer = QJsonDocument::fromJson(reply.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Parsing and writing again gives Qt's compact form: no spaces, keys sorted, Qt's own choice
    // of escapes. Equal bytes mean that the server writes its keys in that order and escapes in
    // the same way.
    QCOMPARE(reply.body, QJsonDocument(answer).toJson(QJsonDocument::Compact));
    QCOMPARE(answer["status"].toInt(), 1);
    QCOMPARE(answer["msg"].toString(), QStringLiteral("操作成功"));
    J added8, twoCards;
    for (const J p : answer["data"].toArray()) {
        if (p["nid"].toString() == "N8")
            added8 = p;
        if (p["card"].toArray().size() == 2)
            twoCards = p;
    }
    QCOMPARE(added8["realname"].toString(), name);
    QCOMPARE(added8["parent1"].toString(), parent);
    QCOMPARE(added8["card"].toArray(), QJsonArray());
    QCOMPARE(added8["class"].toString(), QStringLiteral("中二班"));
    // A pupil with two cards lists both, in order.
    const QJsonArray cards = twoCards["card"].toArray();
    QCOMPARE(cards.size(), 2);
    // In order means ascending as texts.
    QVERIFY(cards[0].toString() < cards[1].toString());
}

// What a member may read follows their children as soon as a class gets one, and goes with a
// change of password.
void tst_HttpApi::callersClassesFollowTheirChildren() {
    // parent3's only child is in class 1.
    m_fixture->actAs("parent3");
    QCOMPARE(call("getNoticeList", "cid=2&p=1&rows=10")["msg"].toString(), Class);
    // The number is the link between parent and child: the pupil added below names it as mobile1,
    // and that alone makes parent3 the parent of a child in class 2.
    const QString mobile = m_fixture->login("parent3")["mobile"].toString();
    m_fixture->actAs("teacher2");
    QCOMPARE(
        call("addSduteCon", "nid=N9&realname=林小雨&sex=2&birth=" +
                                QString::number(QDate(2020, 3, 4).startOfDay().toSecsSinceEpoch()) +
                                "&regyear=2023&cid=2&parent1=父亲&mobile1=" + mobile)["status"]
            .toInt(),
        1);
    m_fixture->actAs("parent3");
    QCOMPARE(call("getNoticeList", "cid=2&p=1&rows=10")["status"].toInt(), 1);
    // The child parent3 had before and the new one, each from a different class.
    QCOMPARE(call("getSduteList", "mobile=" + mobile)["data"].toArray().size(), 2);
}

// Follows one notice to the places where it shows up: the class's list, its push list and the page
// behind getNoticeCon. The title holds tags so that the page can be checked for how it writes
// them.
void tst_HttpApi::postedNoticeIsListedPushedAndShown() {
    m_fixture->actAs("teacher2");
    const J posted =
        call("addNoticeCon", "cid=2&title=<b>春游</b>&content=带水&image=[]&userline=王芳");
    QCOMPARE(posted["status"].toInt(), 1);
    const int id = posted["data"]["id"].toInt();
    // The newest notice comes first, so the one just posted is entry 0; the push list below is
    // ordered in the same way.
    QCOMPARE(call("getNoticeList", "cid=2&p=1&rows=10")["data"][0]["id"].toInt(), id);
    const QJsonArray pushed = call("getPushList", "sid=1&cid=2")["data"].toArray();
    QCOMPARE(pushed[0]["type"].toString(), QStringLiteral("notice"));
    // pid is the id of the notice that the entry points to, which is what the other class's list
    // is searched for as well.
    QCOMPARE(pushed[0]["pid"].toInt(), id);
    // Pushed to its own class only.
    for (const J item : call("teacher1", "getPushList", "sid=1&cid=1")["data"].toArray())
        QVERIFY(item["pid"].toInt() != id);

    const QString url = call("getNoticeCon", "id=" + QString::number(id))["data"]["url"].toString();
    const ServerFixture::Reply page = m_fixture->send("GET", QUrl(url + "?r=2026-12-23 10:00:00"));
    QCOMPARE(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    // The title is shown as it was typed: its tags have to appear as text and must not take effect
    // in the page.
    QVERIFY(html.contains("&lt;b&gt;春游&lt;/b&gt;"));
    QVERIFY(!html.contains("<b>春游"));
}

// parent1 has a child in each class, which must show in the list of children, in the class groups
// and in what may be read.
void tst_HttpApi::parentSeesChildrenOfBothClasses() {
    const QJsonObject user = m_fixture->login("parent1");
    QCOMPARE(user["rid"].toInt(), 2);
    m_fixture->actAs("parent1");
    // cid=1 does not narrow the answer: with the mobile given, the children come from both
    // classes, the one in class 1 first.
    const QJsonArray children =
        call("getSduteList", "sid=1&cid=1&mobile=" + user["mobile"].toString())["data"].toArray();
    QCOMPARE(children.size(), 2);
    QCOMPARE(children[0]["class"].toString(), QStringLiteral("大一班"));
    QCOMPARE(children[1]["class"].toString(), QStringLiteral("中二班"));
    QCOMPARE(children[1]["card"].toArray().size(), 2);
    QCOMPARE(call("getClubList1", "mid=3")["data"]["class"].toArray().size(), 2);
    // Both classes are theirs to read.
    QCOMPARE(call("getNoticeList", "cid=2&p=1&rows=10")["status"].toInt(), 1);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_HttpApi)
#include "tst_httpapi.moc"
