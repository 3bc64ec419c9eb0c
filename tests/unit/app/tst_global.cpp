/*
 * Builds an AppContext, first with an INI file and then with defaults, and checks that the static
 * accessors of Global answer from the context alive at that moment. A context is therefore
 * constructed before Global is read, and login state must not outlive it.
 */
#include "ClientConfig.h"
#include "shell/AppContext.h"
#include "shell/Global.h"
#include "shell/Session.h"

#include <QTemporaryDir>
#include <QtTest>

class TestGlobal : public QObject {
    Q_OBJECT

private slots:
    void constantsFollowTheConfigFile() {
        QTemporaryDir dir;
        const QString ini = ClientConfig::write(dir.filePath(QStringLiteral("kidlark.ini")),
                                                {{"domain", "http://127.0.0.1:8080/"},
                                                 {"socket_uri", "127.0.0.1"},
                                                 {"socket_port", "4008"}});
        QVERIFY(!ini.isEmpty());

        AppContext::Options options;
        options.configFile = ini;
        AppContext context(options);
        // The slash that ends the configured domain is dropped, so that API_URL can append /App/
        // without doubling it.
        QCOMPARE(Global::DOMAIN(), QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(Global::API_URL(), QStringLiteral("http://127.0.0.1:8080/App/"));
        QCOMPARE(Global::SOCKET_URI(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Global::SOCKET_PORT(), 4008);
        QCOMPARE(Global::VERSION(), QStringLiteral("V1.0.1"));
    }

    void loginStateStartsClean() {
        {
            AppContext context;
            QVERIFY(Global::v_loginUser().isEmpty());
            QVERIFY(Global::isTeacher());
            QCOMPARE(Global::v_selectedSchool(), 0);
            QCOMPARE(Global::v_selectedClass(), 0);
            // With nobody logged in the role defaults to teacher; rid 2 turns that off, and cid 12
            // becomes the selected class.
            Session::current().applyLogin(
                LoginUser::fromJson({{QStringLiteral("rid"), 2}, {QStringLiteral("cid"), 12}}));
            QVERIFY(!Global::isTeacher());
            QCOMPARE(Global::v_selectedClass(), 12);
        }
        // The block above has destroyed the first context, so leftovers of its login would show
        // here as class 12.
        AppContext context;
        QVERIFY(Global::v_loginUser().isEmpty());
        QVERIFY(Global::isTeacher());
        QCOMPARE(Global::v_selectedClass(), 0);
        // Without a display nothing opens, and nothing breaks.
        QVERIFY(!Global::stage());
        Global::openActivity(std::type_index(typeid(int)));
        Global::showMsg(QStringLiteral("x"));
        Global::closeDialog();
        QVERIFY(!Global::isMove());
    }
};

QTEST_MAIN(TestGlobal)
#include "tst_global.moc"
