#pragma once

// The application started against the in-process platform server, for the login, home and
// main frame tests: a profile folder that outlives one run (restarts), a credential store in
// memory shared by the runs, and helpers that log a demo account in through the login screen.

#include "AppFixture.h"
#include "MemorySecureStore.h"
#include "ServerFixture.h"

#include "server/Database.h"

#include "account/LoginActivity.h"
#include "home/MainActivity.h"
#include "shell/Global.h"
#include "shell/LoadingUI.h"
#include "shell/ShareObjectManager.h"

#include "toolkit/MiButton.h"
#include "toolkit/MiText.h"
#include "toolkit/MiTextInput.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

class LoginSession {
public:
    ServerFixture server;
    QTemporaryDir profile;
    QTemporaryDir configDir;
    std::shared_ptr<MemorySecureStore::Shared> keys = std::make_shared<MemorySecureStore::Shared>();
    std::unique_ptr<AppFixture> app;

    bool startServer(const std::function<void(ServerOptions &)> &options = {}) {
        return server.start(options);
    }

    // A run of the application on the session's profile. before runs after the application
    // object exists and before start-up (install doubles there).
    bool startApp(const QString &osDescription = {}, const std::function<void()> &before = {}) {
        app.reset();
        AppFixture::Config config;
        config.profileDir = profile.path();
        config.configFile = writeIni();
        config.osDescription = osDescription;
        app = std::make_unique<AppFixture>(config);
        ShareObjectManager::setSecureStore(std::make_unique<MemorySecureStore>(keys));
        MainActivity::setPollInterval(60 * 60 * 1000); // tests that poll set their own
        if (before)
            before();
        return app->startUp();
    }

    void stopApp() { app.reset(); }

    static LoginActivity *loginScreen() { return Global::activity<LoginActivity>(); }
    static MainActivity *mainScreen() { return Global::activity<MainActivity>(); }

    // Types the account and password and taps "登  录".
    void typeAndTap(const QString &account, const QString &password) {
        LoginActivity *login = loginScreen();
        login->accountInput()->setText(account);
        login->passwordInput()->setText(password);
        app->tapOn(login->loginButton());
    }

    // Logs in through the screen and waits for the main frame; false when it did not open.
    bool logIn(const QString &account, const QString &password = QStringLiteral("123456")) {
        QSignalSpy done(loginScreen(), &LoginActivity::loggedIn);
        typeAndTap(account, password);
        return done.wait(10000) && mainScreen()->opened();
    }

    // Logout as the settings screen does it.
    static void logOut() {
        ShareObjectManager::update(QStringLiteral("LoginAuto"), false);
        Global::closeAllActivities();
        Global::openActivity<LoginActivity>();
    }

    static QString shownMessage() { return Global::loadingUI()->label()->text(); }

private:
    QString writeIni() { return server.writeClientConfig(configDir.path()); }
};
