#pragma once

#include "Global.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class DiagnosticText;
class MiImage;
class Stage;

// The application's root object. On the display surface it works out the device profile,
// fixes the usable screen size at the first resize, shows the splash logo and starts
// Global after ShellTimings::splashDelayMs. The back key ends the application.
class AppMain : public QObject {
    Q_OBJECT
public:
    // The whole desktop application: options, application object, window, event loop;
    // screens is what Global::start creates (AppScreens::startUp()).
    static int run(int argc, char *argv[], const Global::StartUp &screens);

    explicit AppMain(Stage *stage, QObject *parent = nullptr);

    // Qt's own Simplified Chinese texts (file dialog, standard buttons), from the system's
    // Qt translations; false when they are not installed. Lives with the application object.
    static bool installQtTranslations();
    ~AppMain() override;

    // Replaces what runs on iOS devices during start-up, the push registration's unsubscribe
    // and subscribe (IOSPushNotifications::startUp). An exception stops start-up with the
    // diagnostic shown.
    static void setPushRestart(std::function<void()> restart);

    bool resized() const { return m_resized; }
    bool startScheduled() const { return m_startTimer.isActive(); }
    // Present (and on top) only when start-up failed.
    DiagnosticText *diagnostic() const { return m_diagnostic; }
    MiImage *splash() const { return m_splash; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFirstResize();
    void fail(const QString &what);

    QPointer<Stage> m_stage;
    DiagnosticText *m_diagnostic = nullptr; // owned by the scene while on the display
    MiImage *m_splash = nullptr;
    QTimer m_startTimer;
    bool m_resized = false;
};
