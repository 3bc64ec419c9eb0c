#pragma once

#include "BackgroundService.h"

// No background service on the desktop: every call only leaves a debug line.
class DesktopBackgroundService : public BackgroundService {
public:
    void startService() override;
    void stopService() override;
    void sendMsg(const QString &account) override;
};
