#include "ChatLinePeer.h"
#include "LoginSession.h"
#include "ScreenFixture.h"

#include "account/SettingActivity.h"
#include "net/api/AccountApi.h"
#include "server/ChatMessage.h"
#include "server/ChatServer.h"
#include "shell/Session.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

// The session as the application holds it: in memory only, sent with every request, ended on
// the server at logout, and the way back to the login screen when the server has ended it.
class TestSession : public QObject {
    Q_OBJECT

    // The bytes of every file the application keeps in its profile.
    static QByteArray profileBytes() {
        QByteArray all;
        QDirIterator it(ShareObjectManager::profileDir(), QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                all += f.readAll();
        }
        return all;
    }

    static bool works(ServerFixture &server, const QString &token) {
        return server.post(QStringLiteral("getIsfdCon"), {{QStringLiteral("s_token"), token}})
                   .value(QStringLiteral("status"))
                   .toInt() == 1;
    }

private slots:
    void endedSessionTakesTheAppBackToTheLoginScreen() {
        ScreenFixture f(QStringLiteral("parent1"));
        QVERIFY(f.start());
        const QString token = Session::current().token();
        QCOMPARE(token.size(), 64);
        QVERIFY(works(f.server(), token));
        QVERIFY(!profileBytes().contains(token.toLatin1()));

        // The server forgets it (30 days unused, a password changed elsewhere).
        f.server().server().database()->execute(QStringLiteral("DELETE FROM sessions"));
        AccountApi::getTabackList(f.user().mobile, 1, 2).quiet().send(ApiGuard::unowned(), {});
        QTRY_VERIFY_WITH_TIMEOUT(LoginSession::loginScreen()->opened(), 10000);
        QVERIFY(!LoginSession::mainScreen()->opened());
        QCOMPARE(ScreenFixture::shownMessage(), QStringLiteral("请重新登录"));
        QVERIFY(Session::current().token().isEmpty());

        // Logging in again opens a new session.
        LoginActivity *login = LoginSession::loginScreen();
        QSignalSpy loggedIn(login, &LoginActivity::loggedIn);
        login->passwordInput()->setText(QStringLiteral("123456"));
        f.tapOn(login->loginButton());
        QVERIFY(loggedIn.wait(10000));
        QVERIFY(works(f.server(), Session::current().token()));
        QVERIFY(Session::current().token() != token);
    }

    void logoutEndsTheSessionOnTheServer() {
        ScreenFixture f(QStringLiteral("teacher1"));
        QVERIFY(f.start());
        const QString token = Session::current().token();
        f.tapOn(f.open<SettingActivity>()->logoutButton());
        QCOMPARE(ScreenFixture::topScreen(), LoginSession::loginScreen());
        QVERIFY(Session::current().token().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!works(f.server(), token), 10000);
    }

    // What was found: a chat log-in as a teacher took the teacher's kept messages.
    void chatLogInNeedsTheAccountsOwnSession() {
        ServerFixture server;
        QVERIFY(server.start());
        ChatServer *chat = server.server().chatServer();
        ChatMessage kept;
        kept.content = QStringLiteral("只给李老师");
        kept.senderCode = QStringLiteral("parent2");
        kept.senderName = QStringLiteral("陈静");
        kept.sendTime = 1450000000;
        QVERIFY(chat->offlineStore().keep(QStringLiteral("teacher1"), kept));

        ChatLinePeer impostor;
        QVERIFY(impostor.logIn(chat->port(), QStringLiteral("teacher1"),
                               server.tokenOf(QStringLiteral("parent1"))));
        QTRY_VERIFY(!impostor.isConnected());
        QVERIFY(impostor.messages().isEmpty());
        QVERIFY(!chat->isOnline(QStringLiteral("teacher1")));
        QCOMPARE(chat->offlineStore().count(QStringLiteral("teacher1")), 1);

        ChatLinePeer teacher;
        QVERIFY(teacher.logIn(chat->port(), QStringLiteral("teacher1"),
                              server.tokenOf(QStringLiteral("teacher1"))));
        QTRY_COMPARE(teacher.contents(), QStringList{QStringLiteral("只给李老师")});
    }
};

QTEST_MAIN(TestSession)
#include "tst_session.moc"
