#pragma once

#include "AppFixture.h"
#include "FakePictureSource.h"
#include "MemorySecureStore.h"
#include "ServerFixture.h"

#include "shell/Global.h"
#include "shell/LoginUser.h"

#include <QPointF>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <memory>

class BaseActivity;
class ChatPeer;
class MiUI;
class PhoneCell2UI;
class PhoneUI;
class QGraphicsItem;
class RecordingTelephone;

// A screen's world for its UI and end-to-end tests: the in-process platform server, the
// application object pointed at it and started (fake gallery and camera, a recording
// telephone, the credential store in memory), and a demo account logged in through the login
// screen, so that the main frame lies under whatever the test opens.
//
//     ScreenFixture f("parent1");
//     QVERIFY(f.start());
//     auto *notices = f.open<ClassNoticeActivity>();
//     QTRY_VERIFY(!notices->listView()->getData().isEmpty());
//     f.tapOn(notices->listView()->cell(0));
//     f.screenshot("notices");
class ScreenFixture {
public:
    struct Options {
        QString account = QStringLiteral("teacher1");
        QString password = QStringLiteral("123456");
        int width = 540;
        int height = 960;
        QString osDescription; // empty: the desktop's own
        // Runs before the server starts (demo password, keys, ...).
        std::function<void(ServerOptions &)> server;
        // Runs once the application object exists, before start-up (install doubles here).
        std::function<void()> beforeStart;
    };

    explicit ScreenFixture(const QString &account = QStringLiteral("teacher1"));
    // The account, with a chat connection kept up at a test's pace (tries every 100 ms).
    static Options chatting(const QString &account);
    explicit ScreenFixture(Options options);
    ~ScreenFixture();
    ScreenFixture(const ScreenFixture &) = delete;
    ScreenFixture &operator=(const ScreenFixture &) = delete;

    // Starts the server and the application and logs the account in; false (with a warning
    // saying which step) when a step did not happen in time.
    bool start();
    // Drops the application object and starts a new one on the same profile folder (the local
    // store survives), logged in again; the server runs on.
    bool restartApp();
    // Logs out (every screen closes) and logs another account in through the login screen,
    // on the same server: two users of one workflow, one after the other.
    bool logIn(const QString &account, const QString &password = QStringLiteral("123456"));

    ServerFixture &server() { return m_server; }
    AppFixture &app() { return *m_app; }
    const Options &options() const { return m_options; }
    const LoginUser &user() const;
    FakePictureSource::Pair pictures;
    RecordingTelephone *telephone = nullptr;

    // Opens the screen (with its parameter struct's toParam(), when given) and returns it.
    template <class Screen> Screen *open() {
        Global::openActivity<Screen>();
        return Global::activity<Screen>();
    }
    template <class Screen, class Param> Screen *open(const Param &param) {
        Global::openActivity<Screen>(QVariant(param.toParam()));
        return Global::activity<Screen>();
    }

    void tap(const QPointF &stagePos) { m_app->tap(stagePos); }
    void tapOn(const QGraphicsItem *item) { m_app->tapOn(item); }
    // Taps the first element named name under root; false when there is none.
    bool tapNamed(const QGraphicsItem *root, const QString &name);
    // The row of a directory (contacts, the friend chooser) showing name, of the record type
    // "class" or "free"; null when there is none.
    static PhoneCell2UI *contactRow(const PhoneUI *phone, const QString &name, const QString &type);
    // The first descendant of root (depth first) whose name is name, or null.
    static MiUI *findNamed(const QGraphicsItem *root, const QString &name);
    // The message overlay's text while it shows, else "".
    static QString shownMessage();
    // The screen on top of the display, or null.
    static BaseActivity *topScreen();

    QString screenshot(const QString &name) { return m_app->screenshot(name); }

    // A second chat user connected and logged in on the server.
    bool connectPeer(ChatPeer &peer);
    // Waits until the application's chat connection is logged in on the server.
    bool waitForChat(int timeoutMs = 5000);

private:
    bool startApp();
    bool submitLogin(const QString &account, const QString &password);

    Options m_options;
    ServerFixture m_server;
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecureStore::Shared> m_keys =
        std::make_shared<MemorySecureStore::Shared>();
    std::unique_ptr<AppFixture> m_app;
};
