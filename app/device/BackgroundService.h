#pragma once

#include <QString>
#include <memory>

// The native background notification service of Android: switched on and off, and told which
// account is logged in. It cannot exist on the desktop; there the calls are logged and dropped.
class BackgroundService {
public:
    virtual ~BackgroundService() = default;
    virtual void startService() = 0;
    virtual void stopService() = 0;
    virtual void sendMsg(const QString &account) = 0;

    // The service of the live application object: the installed one, else the desktop's.
    static BackgroundService &current();
    static void install(std::unique_ptr<BackgroundService> service);
};
