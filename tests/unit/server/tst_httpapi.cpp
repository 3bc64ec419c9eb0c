#include "ServerFixture.h"
#include "server/Database.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QTest>

// A JSON value that reads like the client reads answers: answer["data"]["id"].
struct J {
    QJsonValue v;
    J(const QJsonValue &value = {}) : v(value) {}
    J(const QJsonObject &object) : v(object) {}
    J(QJsonValueRef ref) : v(ref) {}
    J(QJsonValueConstRef ref) : v(ref) {}
    J operator[](const char *key) const { return J(v.toObject().value(QLatin1String(key))); }
    J operator[](int i) const { return J(v.toArray().at(i)); }
    operator QJsonObject() const { return v.toObject(); }
    int toInt() const { return v.toInt(); }
    QString toString() const { return v.toString(); }
    QJsonArray toArray() const { return v.toArray(); }
    bool isArray() const { return v.isArray(); }
};

// The signed HTTP API of the local platform server, driven the way the application drives it.
class tst_HttpApi : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();

    void everyActionAnswers_data();
    void everyActionAnswers();
    void signatureIsChecked_data();
    void signatureIsChecked();
    void badInputIsRefused_data();
    void badInputIsRefused();

    void leaveRequestLifecycle();
    void friendRequestLifecycle();
    void freeGroupLifecycle();
    void passwordChange();
    void passwordResetBySms();
    void pupilRegistration();
    void postedNoticeIsListedPushedAndShown();
    void parentSeesChildrenOfBothClasses();

private:
    static ServerFixture::Fields fields(const QString &form);
    J call(const QString &action, const QString &form) {
        return J(m_fixture->post(action, fields(form)));
    }

    std::unique_ptr<ServerFixture> m_fixture;
    QString m_fixtureFor;
};

// Demo ids: teacher1 1, teacher2 2, parent1 3 ... parent5 7; class groups 1 and 2, free group 3.
ServerFixture::Fields tst_HttpApi::fields(const QString &form) {
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    QString text = form;
    text.replace(QStringLiteral("{monday}"),
                 QString::number(monday.startOfDay().toSecsSinceEpoch()));
    text.replace(QStringLiteral("{first}"), today.toString(QStringLiteral("yyyy-M-1")));
    text.replace(QStringLiteral("{last}"), QDate(today.year(), today.month(), today.daysInMonth())
                                               .toString(QStringLiteral("yyyy-M-d")));
    text.replace(QStringLiteral("{md5:123456}"), ServerFixture::md5(QStringLiteral("123456")));
    ServerFixture::Fields out;
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        out.append({pair.left(eq), pair.mid(eq + 1)});
    }
    return out;
}

// Each test starts on fresh demo data; the rows of one table share theirs, which they do not
// disturb for one another.
void tst_HttpApi::init() {
    if (m_fixture && m_fixtureFor == QLatin1String(QTest::currentTestFunction()))
        return;
    m_fixtureFor = QLatin1String(QTest::currentTestFunction());
    m_fixture = std::make_unique<ServerFixture>();
    QVERIFY2(m_fixture->start(), qPrintable(m_fixture->server().errorString()));
}

void tst_HttpApi::cleanupTestCase() {
    m_fixture.reset();
}

void tst_HttpApi::everyActionAnswers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("shape");    // "list", "object" or "none"
    QTest::addColumn<QStringList>("keys"); // of data, or of its first element

    const auto row = [](const char *action, const char *form, const char *shape,
                        const QStringList &keys) {
        QTest::newRow(action) << QString::fromLatin1(action) << QString::fromUtf8(form)
                              << QString::fromLatin1(shape) << keys;
    };
    row("login", "user=teacher1&pass={md5:123456}", "object",
        {"mid", "user", "realname", "mobile", "sid", "cid", "school", "class", "rid"});
    row("getSduteList", "sid=1&cid=1", "list",
        {"id", "sid", "cid", "class", "school", "realname", "nid", "sex", "birth", "mobile1",
         "mobile2", "mobile3", "card"});
    row("getTabackList", "mobile=13800000001&p=1&rows=2", "list", {"realname", "dateline"});
    row("getPushList", "sid=1&cid=1", "list", {"type", "title", "dateline", "id", "pid"});
    row("getMysub", "mid=1&day={monday}", "object", {"less", "time"});
    row("getRecipeList", "sid=1&p=1&rows=10", "list", {"id", "title", "stime", "dateline"});
    row("getRecipeCon", "id=1", "object", {"main"});
    row("getNoticeList", "cid=1&p=1&rows=10", "list", {"id", "title", "dateline", "content"});
    row("getNoticeCon", "id=1", "object", {"url"});
    row("getArticCon", "id=1", "object", {"url"});
    row("addNoticeCon",
        "cid=1&title=新通知&content=明天放假&image=[\"http%3A%2F%2Fexample.com%2Fa.png\"]"
        "&userline=李静",
        "object", {"id"});
    row("getAlbumList", "cid=1&p=1&rows=10", "list", {"id", "title", "cover", "dateline", "intro"});
    row("getAlbumCon", "id=1&cid=1", "object", {"image"});
    row("addAlbumCon", "cid=1&title=新相册&intro=介绍&image=[]&userline=李静", "object", {"id"});
    row("getDaistat", "sid=1&cid=1&daiact=1&stime={first}&etime={last}", "list",
        {"key", "rows", "info"});
    row("getDailyList", "sid=1&cid=1&p=1&rows=10", "list",
        {"id", "realname", "dateline", "daisort", "stime", "etime", "mark"});
    row("getDailyCon", "id=1", "object", {"state", "mark"});
    row("setDailyCon", "id=4&state=2", "none", {});
    row("addDailyCon",
        "id=1&state=0&daisort=2&stime={monday}&etime={monday}&userline=张伟&mark=发烧", "object",
        {"id"});
    row("addSduteCon",
        "nid=X1&realname=新同学&sex=1&birth=1286640000&regyear=2015&cid=1&parent1=父亲"
        "&mobile1=13600000000&parent2=母亲&mobile2=&parent3=其他联系方式&mobile3=&userline=李静",
        "none", {});
    row("getClubList1", "mid=3", "object", {"class", "free"});
    row("getClubCon1", "id=1&type=class", "list", {"realname", "mobile"});
    row("addClubCon", "mid=3&title=新群", "object", {"id"});
    row("exitClubCon", "mid=1&id=3", "none", {});
    row("setClubCon", "mid=3&fid=5,&id=3&mobile=13800000004,,,", "object", {"added"});
    row("getIsfdCon", "mid=3", "object", {"m_info", "f_info"});
    row("getMemberCon", "mobile=13800000005", "object", {"mid", "realname", "mobile"});
    row("addIsfdCon", "mid=6&fid=7&message=你好", "none", {});
    row("setIsfdCon", "mid=5&fid=3&state=2", "none", {});
    row("addFirendsCon", "mid=4&fid=3", "none", {});
    row("delFirendsCon", "mid=1&fid=2", "none", {});
    row("getFirendsList1", "mid=1", "object", {"class", "free"});
    row("resetPass", "mid=7&opass={md5:123456}&npass=0123456789abcdef0123456789abcdef", "none", {});
    row("resetPassBySms", "mobile=13800000004&code={sms}&npass=0123456789abcdef0123456789abcdef",
        "object", {"user"});
}

void tst_HttpApi::everyActionAnswers() {
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, shape);
    QFETCH(QStringList, keys);
    // A code the SMS service has just sent to the form's number.
    if (form.contains(QStringLiteral("{sms}")))
        form.replace(QStringLiteral("{sms}"),
                     m_fixture->requestSmsCode(fields(form).first().second));

    const QJsonObject answer = call(action, form);
    QVERIFY2(answer.value(QStringLiteral("status")).toInt() == 1,
             qPrintable(answer.value(QStringLiteral("msg")).toString()));
    QVERIFY(answer.value(QStringLiteral("msg")).isString());
    const QJsonValue data = answer.value(QStringLiteral("data"));
    QJsonObject keyed;
    if (shape == QLatin1String("list")) {
        QVERIFY(data.isArray());
        QVERIFY2(!data.toArray().isEmpty(), "the demo data fills every list");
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
}

void tst_HttpApi::signatureIsChecked_data() {
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("sign");
    const QString now = QString::number(QDateTime::currentSecsSinceEpoch());
    const QString good =
        ServerFixture::signature(ServerOptions().apiKey, now.toLongLong())[1].second;
    QTest::newRow("no signature") << QString() << QString();
    QTest::newRow("no time") << QString() << good;
    QTest::newRow("other time") << QString::number(now.toLongLong() + 1) << good;
    QTest::newRow("other key")
        << now << ServerFixture::signature(QStringLiteral("guess"), now.toLongLong())[1].second;
    QTest::newRow("time not a number") << now + QStringLiteral("x") << good;
    QTest::newRow("truncated sign") << now << good.left(31);
}

void tst_HttpApi::signatureIsChecked() {
    QFETCH(QString, time);
    QFETCH(QString, sign);
    ServerFixture::Fields f = fields(QStringLiteral("user=teacher1&pass={md5:123456}"));
    if (!time.isEmpty())
        f.append({QStringLiteral("s_time"), time});
    if (!sign.isEmpty())
        f.append({QStringLiteral("s_sign"), sign});
    const QJsonObject answer = m_fixture->post(QStringLiteral("login"), f, false);
    QCOMPARE(answer.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(answer.value(QStringLiteral("msg")).toString(),
             QStringLiteral("签名错误，请求被拒绝"));
    QVERIFY(!answer.contains(QStringLiteral("data")));
}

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
    QTest::newRow("id not a number") << "getAlbumCon"
                                     << "id=1 OR 1=1&cid=1"
                                     << "参数id不是有效的数字";
    QTest::newRow("quote in a text") << "login"
                                     << "user=' OR '1'='1&pass={md5:123456}"
                                     << "账号或密码错误";
    QTest::newRow("wrong password")
        << "login"
        << "user=teacher1&pass=" + ServerFixture::md5("x") << "账号或密码错误";
    QTest::newRow("no such notice") << "getNoticeCon"
                                    << "id=999"
                                    << "通知不存在或已被删除";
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
    QTest::newRow("end before start")
        << "addDailyCon"
        << "id=1&state=0&daisort=1&stime=1441209600&etime=1441123200&mark=x"
        << "结束日期不能早于开始日期";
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
    QTest::newRow("script address") << "addAlbumCon"
                                    << "cid=1&title=t&image=[\"javascript%3Aalert(1)\"]"
                                    << "图片地址无效";
    QTest::newRow("empty group name") << "addClubCon"
                                      << "mid=3&title=  "
                                      << "请填写群名称";
    QTest::newRow("friend of oneself") << "addIsfdCon"
                                       << "mid=3&fid=3&message=hi"
                                       << "不能添加自己为好友";
    QTest::newRow("unknown member") << "getClubList1"
                                    << "mid=4242"
                                    << "用户不存在";
}

void tst_HttpApi::badInputIsRefused() {
    QFETCH(QString, action);
    QFETCH(QString, form);
    QFETCH(QString, msg);
    const QJsonObject answer = call(action, form);
    QCOMPARE(answer.value(QStringLiteral("status")).toInt(), 0);
    QCOMPARE(answer.value(QStringLiteral("msg")).toString(), msg);
}

void tst_HttpApi::leaveRequestLifecycle() {
    const QDate today = QDate::currentDate();
    const QString day = QString::number(today.startOfDay().toSecsSinceEpoch());
    const int before = call("getDailyList", "sid=1&cid=1&p=1&rows=10")["rows"].toInt();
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
        const QString range =
            "&stime=" + today.toString("yyyy-M-d") + "&etime=" + today.toString("yyyy-M-d");
        const QJsonArray perDay =
            call("getDaistat", "sid=1&cid=1&daiact=1" + range)["data"].toArray();
        QCOMPARE(perDay.size(), 1);
        QCOMPARE(perDay[0]["key"].toString(), today.toString("yyyy-MM-dd"));
        bool listed = false;
        for (const J who : perDay[0]["info"].toArray())
            listed |= who["id"].toInt() == 9 && who["realname"].toString() == "高梓萱";
        QVERIFY(listed);
        const QJsonArray perPupil =
            call("getDaistat", "sid=1&cid=1&daiact=2" + range)["data"].toArray();
        for (const J rec : perPupil) {
            if (rec["key"].toString().section('-', 1, 1) == "高梓萱")
                QCOMPARE(rec["rows"].toInt(), 1);
        }
    }
}

void tst_HttpApi::friendRequestLifecycle() {
    QCOMPARE(call("addIsfdCon", "mid=7&fid=5&message=你好")["status"].toInt(), 1);
    QCOMPARE(call("addIsfdCon", "mid=5&fid=7&message=再来")["msg"].toString(),
             QStringLiteral("已有等待验证的好友申请"));
    // Not friends before the request is accepted.
    QCOMPARE(call("addFirendsCon", "mid=7&fid=5")["status"].toInt(), 0);
    const QJsonArray received = call("getIsfdCon", "mid=5")["data"]["f_info"].toArray();
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0]["m_real"].toString(), QStringLiteral("周敏"));
    QCOMPARE(received[0]["message"].toString(), QStringLiteral("你好"));

    QCOMPARE(call("setIsfdCon", "mid=7&fid=5&state=1")["status"].toInt(), 1);
    QCOMPARE(call("setIsfdCon", "mid=7&fid=5&state=2")["status"].toInt(), 0);
    QCOMPARE(call("addFirendsCon", "mid=7&fid=5")["status"].toInt(), 1);
    QCOMPARE(call("getIsfdCon", "mid=7")["data"]["m_info"][0]["f_real"].toString(),
             QStringLiteral("刘洋"));
    const auto friendsOf = [this](const char *mid) {
        QStringList names;
        for (const J f : call("getFirendsList1", QString("mid=") + mid)["data"]["free"].toArray())
            names << f["username"].toString();
        return names;
    };
    QVERIFY(friendsOf("5").contains("parent5"));
    QVERIFY(friendsOf("7").contains("parent3"));

    QCOMPARE(call("delFirendsCon", "mid=5&fid=7")["status"].toInt(), 1);
    QVERIFY(!friendsOf("7").contains("parent3"));
    QCOMPARE(call("delFirendsCon", "mid=5&fid=7")["msg"].toString(),
             QStringLiteral("对方不是您的好友"));
}

void tst_HttpApi::freeGroupLifecycle() {
    const J created = call("addClubCon", "mid=5&title=亲子阅读群");
    QCOMPARE(created["status"].toInt(), 1);
    const QString id = QString::number(created["data"]["id"].toInt());
    // Members by id and class contacts by number; numbers without an account are passed over.
    const J added =
        call("setClubCon", "mid=5&fid=3,&id=" + id + "&mobile=13800000004,13700000999,,");
    QCOMPARE(added["data"]["added"].toInt(), 2);
    QStringList members;
    for (const J m : call("getClubCon1", "id=" + id + "&type=free")["data"].toArray())
        members << m["username"].toString();
    QCOMPARE(members, QStringList({"parent3", "parent1", "parent4"}));
    QVERIFY(call("getClubList1", "mid=6")["data"]["free"].toArray().size() == 1);

    // Someone outside the group cannot add to it; class groups take no one and lose no one.
    QCOMPARE(call("setClubCon", "mid=7&fid=7,&id=" + id + "&mobile=")["status"].toInt(), 0);
    QCOMPARE(call("setClubCon", "mid=1&fid=7,&id=1&mobile=")["status"].toInt(), 0);
    QCOMPARE(call("exitClubCon", "mid=1&id=1")["msg"].toString(), QStringLiteral("班级群不能退出"));

    for (const char *mid : {"5", "3", "6"})
        QCOMPARE(call("exitClubCon", QString("mid=") + mid + "&id=" + id)["status"].toInt(), 1);
    // The last one out closes the group.
    QCOMPARE(call("getClubCon1", "id=" + id + "&type=free")["status"].toInt(), 0);
}

void tst_HttpApi::passwordChange() {
    const QString newPass = ServerFixture::md5("新密码 1");
    QCOMPARE(
        call("resetPass", "mid=3&opass=" + ServerFixture::md5("wrong") + "&npass=" + newPass)["msg"]
            .toString(),
        QStringLiteral("原密码错误"));
    QCOMPARE(call("resetPass", "mid=3&opass={md5:123456}&npass=plain")["status"].toInt(), 0);
    QCOMPARE(call("resetPass", "mid=3&opass={md5:123456}&npass=" + newPass)["status"].toInt(), 1);
    QVERIFY(m_fixture->login("parent1").isEmpty());
    QCOMPARE(m_fixture->login("parent1", "新密码 1")["mid"].toInt(), 3);
    // What is stored is not the digest the client sends.
    const QString stored = m_fixture->server()
                               .database()
                               ->scalar("SELECT password FROM members WHERE id = 3")
                               .toString();
    QVERIFY(!stored.contains(newPass));
}

void tst_HttpApi::passwordResetBySms() {
    const QString phone = QStringLiteral("13800000005"); // parent5
    const QString newPass = ServerFixture::md5("忘了 2");
    const auto reset = [&](const QString &code) {
        return call("resetPassBySms", "mobile=" + phone + "&code=" + code + "&npass=" + newPass);
    };
    Database &db = *m_fixture->server().database();

    // Nothing issued yet.
    QCOMPARE(reset("123456")["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // A wrong code counts against the code issued, and changes no password.
    const QString code = m_fixture->requestSmsCode(phone);
    QCOMPARE(code.size(), 6);
    const QString wrong = code == "000000" ? "000001" : "000000";
    QCOMPARE(reset(wrong)["msg"].toString(), QStringLiteral("验证码错误"));
    QCOMPARE(reset(" " + code)["msg"].toString(), QStringLiteral("验证码错误")); // not trimmed
    QCOMPARE(db.scalar("SELECT tries FROM sms_codes WHERE phone = ?", {phone}).toInt(), 2);
    QCOMPARE(m_fixture->login("parent5")["mid"].toInt(), 7);
    QCOMPARE(call("resetPassBySms", "mobile=" + phone + "&code=" + code + "&npass=plain")["msg"]
                 .toString(),
             QStringLiteral("新密码格式不正确"));

    // The right one sets the number's accounts' password, once.
    const J done = reset(code);
    QCOMPARE(done["status"].toInt(), 1);
    QCOMPARE(done["data"]["user"].toArray(), QJsonArray({"parent5"}));
    QVERIFY(m_fixture->login("parent5").isEmpty());
    QCOMPARE(m_fixture->login("parent5", "忘了 2")["mid"].toInt(), 7);
    QCOMPARE(reset(code)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // Older than ten minutes: gone.
    const QString late = m_fixture->requestSmsCode(phone);
    db.execute("UPDATE sms_codes SET dateline = dateline - 601 WHERE used = 0");
    QCOMPARE(reset(late)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // Five wrong tries end a code: the right one no longer works after them.
    const QString guessed = m_fixture->requestSmsCode(phone);
    const QString other = guessed == "000000" ? "000001" : "000000";
    for (int i = 0; i < 5; ++i)
        QCOMPARE(reset(other)["msg"].toString(), QStringLiteral("验证码错误"));
    QCOMPARE(reset(guessed)["msg"].toString(), QStringLiteral("验证码已失效，请重新获取"));

    // A number no account has.
    const QString stranger = m_fixture->requestSmsCode("13700000000");
    QCOMPARE(
        call("resetPassBySms", "mobile=13700000000&code=" + stranger + "&npass=" + newPass)["msg"]
            .toString(),
        QStringLiteral("该手机号没有注册账号"));
}

void tst_HttpApi::pupilRegistration() {
    const QString form = "nid=N7&realname=林小雨&sex=2&birth=" +
                         QString::number(QDate(2010, 10, 10).startOfDay().toSecsSinceEpoch()) +
                         "&regyear=2015&cid=2&parent1=父亲&mobile1=13611111111&parent2=母亲"
                         "&mobile2=&parent3=其他联系方式&mobile3=&userline=王芳";
    QCOMPARE(call("addSduteCon", form)["msg"].toString(), QStringLiteral("添加学生成功"));
    QCOMPARE(call("addSduteCon", form)["msg"].toString(), QStringLiteral("学号N7已存在"));
    QJsonObject pupil;
    for (const J p : call("getSduteList", "sid=1&cid=2")["data"].toArray()) {
        if (p["nid"].toString() == "N7")
            pupil = p;
    }
    QCOMPARE(pupil["realname"].toString(), QStringLiteral("林小雨"));
    QCOMPARE(pupil["birth"].toString(), QStringLiteral("2010-10-10"));
    QCOMPARE(pupil["sex"].toInt(), 2);
    QCOMPARE(pupil["mobile2"].toString(), QString(""));
    QVERIFY(pupil["card"].isArray());
}

void tst_HttpApi::postedNoticeIsListedPushedAndShown() {
    const J posted =
        call("addNoticeCon", "cid=2&title=<b>春游</b>&content=带水&image=[]&userline=王芳");
    QCOMPARE(posted["status"].toInt(), 1);
    const int id = posted["data"]["id"].toInt();
    QCOMPARE(call("getNoticeList", "cid=2&p=1&rows=10")["data"][0]["id"].toInt(), id);
    const QJsonArray pushed = call("getPushList", "sid=1&cid=2")["data"].toArray();
    QCOMPARE(pushed[0]["type"].toString(), QStringLiteral("notice"));
    QCOMPARE(pushed[0]["pid"].toInt(), id);
    // Pushed to its own class only.
    for (const J item : call("getPushList", "sid=1&cid=1")["data"].toArray())
        QVERIFY(item["pid"].toInt() != id);

    const QString url = call("getNoticeCon", "id=" + QString::number(id))["data"]["url"].toString();
    const ServerFixture::Reply page = m_fixture->send("GET", QUrl(url + "?r=2026-12-23 10:00:00"));
    QCOMPARE(page.status, 200);
    const QString html = QString::fromUtf8(page.body);
    QVERIFY(html.contains("&lt;b&gt;春游&lt;/b&gt;"));
    QVERIFY(!html.contains("<b>春游"));
}

void tst_HttpApi::parentSeesChildrenOfBothClasses() {
    const QJsonObject user = m_fixture->login("parent1");
    QCOMPARE(user["rid"].toInt(), 2);
    const QJsonArray children =
        call("getSduteList", "sid=1&cid=1&mobile=" + user["mobile"].toString())["data"].toArray();
    QCOMPARE(children.size(), 2);
    QCOMPARE(children[0]["class"].toString(), QStringLiteral("大一班"));
    QCOMPARE(children[1]["class"].toString(), QStringLiteral("中二班"));
    QCOMPARE(children[1]["card"].toArray().size(), 2);
    QCOMPARE(call("getClubList1", "mid=3")["data"]["class"].toArray().size(), 2);
}

QTEST_GUILESS_MAIN(tst_HttpApi)
#include "tst_httpapi.moc"
