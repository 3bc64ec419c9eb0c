#pragma once

#include "BackgroundService.h"

// The background service as the Android build reaches it: through the native extension, a
// new ANEHelper for every call. Where the extension is missing every call does nothing.
class ANEHelperBackgroundService : public BackgroundService {
public:
    void startService() override;
    void stopService() override;
    void sendMsg(const QString &account) override;
};
