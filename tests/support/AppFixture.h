#pragma once

#include "shell/AppContext.h"

#include <QImage>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class AppMain;
class QGraphicsItem;
class Stage;

// The application as a UI or end-to-end test meets it: one application object, the stage
// at a chosen size and the real start-up, with the splash delay cut to nothing.
//
//     AppFixture app;                          // 540x960, a desktop, fresh profile folder
//     QVERIFY(app.startUp());                  // first resize, splash, Global::start
//     app.tapOn(screen->backBox());            // press and release at the element's centre
//     app.drag({100, 100}, {100, 111});        // press, move, release
//     app.screenshot("login");                 // <screenshots dir>/login.png
//
// Other devices: AppFixture app({.width = 640, .height = 1136,
//                                .osDescription = "iPhone OS 8.1 iPhone7,2"});
// The background service is a recording double (backgroundCalls()), and the back key's
// exit is counted (quitCount()) instead of ending the test.
class AppFixture {
public:
    struct Config {
        int width = 540;
        int height = 960;
        QString osDescription; // empty: the desktop's own
        QString profileDir;    // empty: a fresh temporary folder
        QString configFile;    // INI overriding the build settings; empty: none
        int splashDelayMs = 0;
        // Messages stay until a test hides them or reads them gone: on a loaded machine the
        // product's 2 s can pass between a message and the check that reads it.
        int msgAutoCloseMs = 60000;
    };

    AppFixture();
    explicit AppFixture(Config config);
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    AppContext &context() { return *m_context; }
    Stage &stage() { return *m_stage; }
    AppMain *appMain() { return m_main.get(); }

    // Shows the window, which gives the first resize; start-up then schedules Global::start.
    void show();
    // show() and wait until Global::start has run; false when it did not within the time.
    bool startUp(int timeoutMs = 5000);

    QStringList &backgroundCalls() { return m_backgroundCalls; }
    int quitCount() const { return m_quits; }

    // Stage coordinates of the centre of an item's own box (its logical size for toolkit
    // elements).
    QPointF centreOf(const QGraphicsItem *item) const;
    void tap(const QPointF &stagePos);
    void tapOn(const QGraphicsItem *item);
    void drag(const QPointF &from, const QPointF &to, int steps = 4);

    QImage grab();
    // Writes a PNG named name + ".png" into dir (made if missing) and returns its path.
    QString screenshot(const QString &name, const QString &dir = defaultScreenshotDir());

    static QString defaultScreenshotDir() {
#ifdef KIDLARK_SCREENSHOT_DIR
        return QStringLiteral(KIDLARK_SCREENSHOT_DIR);
#else
        return QStringLiteral("screenshots");
#endif
    }

private:
    QTemporaryDir m_profile;
    std::unique_ptr<AppContext> m_context;
    Stage *m_stage = nullptr;
    std::unique_ptr<AppMain> m_main;
    QStringList m_backgroundCalls;
    int m_quits = 0;
};
