#pragma once

#include "PushService.h"

// No remote notifications on the desktop: subscribing only leaves a debug line.
class DesktopPushService : public PushService {
    Q_OBJECT

public:
    QStringList supportedStyles() const override { return {}; }
    void subscribe(const QStringList &styles) override;
    void unsubscribe() override;
};
